/*
 * Turns a C++ member type into a FieldType object that can copy, remap, load and save a member
 * through a void pointer. Reflector::Field asks FieldTypeOf<T>() for that object, and the choice
 * is made at compile time. A list asks in turn for the type of its elements and a record runs its
 * own Reflect, so nested data is handled by recursion. Void pointers drop the static type, so an
 * address must be paired with the FieldType of its real type.
 */
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Json.h"
#include "platform/scene/Ref.h"

class LoadContext;
class Reflector;
class GameObject;

// Maps objects of a cloned tree to their copies.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    // The copy of `original`, or nullptr when it lies outside the cloned tree.
    virtual Object* Find(const Object* original) const = 0;
};

// How one kind of reflected field is copied, remapped, loaded and written.
class FieldType {
public:
    virtual ~FieldType() = default;
    virtual std::string Name() const = 0;
    // The implementations below assign through the pointer, so dst must already hold a constructed
    // value of the field's type, not raw memory.
    virtual void Copy(void* dst, const void* src) const = 0;
    // Re-points references into a cloned tree at the copies.
    virtual void Remap(void* field, const CloneMap& map) const {}
    // Returns false when the value could not be loaded. What the field holds then depends on the
    // type: enums and lists keep their old value, while a reference is assigned either way.
    virtual bool Load(void* field, const Json& value, LoadContext& ctx) const = 0;
    virtual void Save(const void* field, Json& out) const = 0;
};

template <class T>
const FieldType& FieldTypeOf();

// ---- primitives (defined in FieldType.cpp) ----
template <> const FieldType& FieldTypeOf<bool>();
// A specialization has to be declared before its first use; otherwise the general template would
// be picked, and for a type such as this one it ends in the static_assert.
template <> const FieldType& FieldTypeOf<int32_t>();
template <> const FieldType& FieldTypeOf<uint32_t>();
template <> const FieldType& FieldTypeOf<float>();
template <> const FieldType& FieldTypeOf<double>();
template <> const FieldType& FieldTypeOf<std::string>();
template <> const FieldType& FieldTypeOf<Vector2>();
template <> const FieldType& FieldTypeOf<Vector3>();
template <> const FieldType& FieldTypeOf<Vector4>();
template <> const FieldType& FieldTypeOf<Quaternion>();
template <> const FieldType& FieldTypeOf<Color>();
template <> const FieldType& FieldTypeOf<Rect>();
template <> const FieldType& FieldTypeOf<Bounds>();

// ---- helpers the templates below call ----
namespace FieldIO {
using Accepts = bool (*)(const Object*);
// Resolves {"ref": "#id"}, {"asset": "path"} or {"asset": "path#id"}; null gives nullptr.
Object* LoadReference(const Json& value, Accepts accepts, const char* typeName, LoadContext& ctx, bool& ok);
void SaveReference(const Object* target, Json& out);
bool LoadInt(const Json& value, int32_t& out, LoadContext& ctx);
void SaveInt(int32_t v, Json& out);
bool ExpectArray(const Json& value, LoadContext& ctx);
void PushIndex(LoadContext& ctx, size_t index);
void PopPath(LoadContext& ctx);
using ReflectFn = void (*)(void* record, Reflector& r);
bool LoadRecord(void* record, ReflectFn reflect, const Json& value, LoadContext& ctx);
void SaveRecord(void* record, ReflectFn reflect, Json& out);
void RemapRecord(void* record, ReflectFn reflect, const CloneMap& map);
}  // namespace FieldIO

template <class T>
class RefFieldType final : public FieldType {
public:
    static const RefFieldType& Get() {
        static const RefFieldType instance;
        return instance;
    }
    std::string Name() const override { return "Ref"; }
    void Copy(void* dst, const void* src) const override {
        *static_cast<Ref<T>*>(dst) = *static_cast<const Ref<T>*>(src);
    }
    // An empty or dead reference is skipped. When the map finds no copy, the target lies outside
    // the cloned tree and the reference stays on the original, so a clone can go on sharing it.
    void Remap(void* field, const CloneMap& map) const override {
        auto& ref = *static_cast<Ref<T>*>(field);
        if (!ref) return;
        if (Object* copy = map.Find(AsObject(ref.get()))) ref = Ref<T>(dynamic_cast<T*>(copy));
    }
    // Accepts lets the loader test a candidate against T although it handles only Object pointers.
    // The field is written before ok is returned, so a null target clears it.
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        bool ok = true;
        Object* target = FieldIO::LoadReference(value, &Accepts, typeid(T).name(), ctx, ok);
        *static_cast<Ref<T>*>(field) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr);
        return ok;
    }
    void Save(const void* field, Json& out) const override {
        FieldIO::SaveReference(AsObject(static_cast<const Ref<T>*>(field)->get()), out);
    }

private:
    static bool Accepts(const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }
    // T may be an interface that does not derive from Object; then only a dynamic_cast on the real
    // object can reach its Object part. A null pointer comes back as null on both paths.
    static const Object* AsObject(const T* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return p;
        else
            return dynamic_cast<const Object*>(p);
    }
};

template <class E>
class EnumFieldType final : public FieldType {
    // Values pass through an int32_t when loaded and saved, so an enum with an 8-bit underlying
    // type is rejected at compile time.
    static_assert(sizeof(E) == sizeof(int32_t), "reflected enums are 32-bit");

public:
    static const EnumFieldType& Get() {
        static const EnumFieldType instance;
        return instance;
    }
    std::string Name() const override { return "enum"; }
    void Copy(void* dst, const void* src) const override { *static_cast<E*>(dst) = *static_cast<const E*>(src); }
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        int32_t v = 0;
        if (!FieldIO::LoadInt(value, v, ctx)) return false;
        *static_cast<E*>(field) = static_cast<E>(v);
        return true;
    }
    void Save(const void* field, Json& out) const override {
        FieldIO::SaveInt(static_cast<int32_t>(*static_cast<const E*>(field)), out);
    }
};

template <class V>
class VectorFieldType final : public FieldType {
    using E = typename V::value_type;

public:
    static const VectorFieldType& Get() {
        static const VectorFieldType instance;
        return instance;
    }
    std::string Name() const override { return "list of " + FieldTypeOf<E>().Name(); }
    void Copy(void* dst, const void* src) const override { *static_cast<V*>(dst) = *static_cast<const V*>(src); }
    void Remap(void* field, const CloneMap& map) const override {
        for (auto& e : *static_cast<V*>(field)) FieldTypeOf<E>().Remap(&e, map);
    }
    // Elements are loaded into a separate list that replaces the field only at the end. If element
    // 2 of 5 fails, the field keeps its previous contents.
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        if (!FieldIO::ExpectArray(value, ctx)) return false;
        V result(JsonUtil::Size(value));
        for (size_t i = 0; i < result.size(); ++i) {
            // The index is on the context path while the element loads, and is popped before the
            // failure check so that an early return leaves the path balanced.
            FieldIO::PushIndex(ctx, i);
            bool ok = FieldTypeOf<E>().Load(&result[i], JsonUtil::At(value, i), ctx);
            FieldIO::PopPath(ctx);
            if (!ok) return false;
        }
        *static_cast<V*>(field) = std::move(result);
        return true;
    }
    void Save(const void* field, Json& out) const override {
        for (const auto& e : *static_cast<const V*>(field)) FieldTypeOf<E>().Save(&e, JsonUtil::Append(out));
    }
};

// A plain record with its own Reflect(Reflector&) member, stored by value.
template <class S>
class RecordFieldType final : public FieldType {
public:
    static const RecordFieldType& Get() {
        static const RecordFieldType instance;
        return instance;
    }
    std::string Name() const override { return "record"; }
    void Copy(void* dst, const void* src) const override { *static_cast<S*>(dst) = *static_cast<const S*>(src); }
    void Remap(void* field, const CloneMap& map) const override { FieldIO::RemapRecord(field, &ReflectThunk, map); }
    bool Load(void* field, const Json& value, LoadContext& ctx) const override {
        return FieldIO::LoadRecord(field, &ReflectThunk, value, ctx);
    }
    void Save(const void* field, Json& out) const override {
        // Reflect takes a non-const record because the same member function also serves loading,
        // so const has to be cast away here.
        FieldIO::SaveRecord(const_cast<void*>(field), &ReflectThunk, out);
    }

private:
    static void ReflectThunk(void* record, Reflector& r) { static_cast<S*>(record)->Reflect(r); }
};

namespace skarvo_detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
concept HasReflect = requires(T& t, Reflector& r) { t.Reflect(r); };
template <class T>
concept HasOwnFieldType = requires { T::FieldTypeInstance(); };
}  // namespace skarvo_detail

// The order of the tests matters: a type offering FieldTypeInstance uses that even if it also has
// a Reflect member. The last assertion depends on T, so it fires only when an unsupported type is
// actually used.
template <class T>
const FieldType& FieldTypeOf() {
    if constexpr (skarvo_detail::HasOwnFieldType<T>)
        return T::FieldTypeInstance();
    else if constexpr (std::is_enum_v<T>)
        return EnumFieldType<T>::Get();
    else if constexpr (skarvo_detail::IsRef<T>::value)
        return RefFieldType<typename T::element_type>::Get();
    else if constexpr (skarvo_detail::IsVector<T>::value)
        return VectorFieldType<T>::Get();
    else if constexpr (skarvo_detail::HasReflect<T>)
        return RecordFieldType<T>::Get();
    else
        static_assert(sizeof(T) == 0, "no reflection support for this field type");
}
