#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class Object;

// Run-time description of a registered object type: its own name (the name
// content files use), its base type and, for concrete types, a factory.
class TypeInfo {
public:
    using Factory = std::unique_ptr<Object> (*)();

    TypeInfo(const char* name, const TypeInfo* base, Factory factory, bool isAsset);

    const std::string& name() const { return _name; }
    const TypeInfo* base() const { return _base; }
    bool isAbstract() const { return _factory == nullptr; }
    bool isAsset() const { return _isAsset; }
    bool IsSubclassOf(const TypeInfo& other) const;
    std::unique_ptr<Object> Create() const;

    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();

private:
    std::string _name;
    const TypeInfo* _base;
    Factory _factory;
    bool _isAsset;
};

// Declares the type hooks inside a class body. Pair with SKARVO_DEFINE_TYPE in the .cpp.
#define SKARVO_TYPE(Type, Base)                                        \
public:                                                                \
    using BaseType = Base;                                             \
    static const TypeInfo& StaticType();                               \
    const TypeInfo& GetType() const override { return StaticType(); } \
                                                                       \
private:

namespace skarvo_detail {
template <class T>
std::unique_ptr<Object> MakeObject() {
    return std::unique_ptr<Object>(new T());
}
template <class T>
constexpr TypeInfo::Factory FactoryOf() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
        return nullptr;
    else
        return &MakeObject<T>;
}
bool IsAssetType(const TypeInfo* base);
}  // namespace skarvo_detail

// Defines the type record and registers it by name before main runs.
#define SKARVO_DEFINE_TYPE(Type)                                                          \
    const TypeInfo& Type::StaticType() {                                                  \
        static const TypeInfo info(#Type, &Type::BaseType::StaticType(),                  \
                                   skarvo_detail::FactoryOf<Type>(),                      \
                                   skarvo_detail::IsAssetType(&Type::BaseType::StaticType())); \
        return info;                                                                      \
    }                                                                                     \
    static const TypeInfo& skarvo_registered_##Type = Type::StaticType();
