#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "data/scene/IResource.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

// The app-wide registry from text keys to authored objects (product
// templates, materials): authored key entries (this component) first, then
// every object of the registered IResource types, in their registration
// order. The first registration of a key wins; keys compare exactly. Built
// by the first lookup or by Initialize(); it holds references only.
class ResourceLookup : public Component {
    SKARVO_TYPE(ResourceLookup, Component)

public:
    Ref<Component> reference;
    std::string key;

    static bool Initialized();
    // Rebuilds the registry from scratch.
    static void Initialize();

    // The registered object as a T; nullptr with a warning when the key is
    // missing or its object is not a T.
    template <class T>
    static T* GetReference(const std::string& key) {
        Object* obj = Lookup(key);
        if (!obj) {
            WarnMissing(key);
            return nullptr;
        }
        if (T* t = dynamic_cast<T*>(obj)) return t;
        WarnMismatch(key, obj, TypeName<T>());
        return nullptr;
    }
    // Silent: false when the key is missing or its object is not a T.
    template <class T>
    static bool TryGetReference(const std::string& key, T*& out) {
        out = nullptr;
        Object* obj = Lookup(key);
        out = obj ? dynamic_cast<T*>(obj) : nullptr;
        return out != nullptr;
    }
    // Same order and length as `keys`; missing ones are nullptr.
    template <class T>
    static std::vector<T*> GetReferences(const std::vector<std::string>& keys) {
        std::vector<T*> out;
        out.reserve(keys.size());
        for (const auto& k : keys) out.push_back(GetReference<T>(k));
        return out;
    }

    // Registers an IResource type for the build (a static initialiser of
    // the furniture layer: materials with a lower order than products).
    // Assets of the type are loaded from the resource store and visited;
    // components are visited on the loaded templates (placed copies share
    // their template's key and are left out).
    template <class T>
    static bool RegisterResourceType(int order) {
        static_assert(std::is_base_of_v<IResource, T> && std::is_base_of_v<Object, T>);
        RegisterResourceType(order, std::is_base_of_v<Asset, T>, [](Object* o) -> const IResource* {
            auto* t = dynamic_cast<T*>(o);
            return t;
        }, &T::StaticType());
        return true;
    }
    using ResourceCast = const IResource* (*)(Object*);
    static void RegisterResourceType(int order, bool isAsset, ResourceCast cast, const TypeInfo* type);

    // Authoring: upper case without spaces.
    static std::string NormalizeKey(const std::string& text);

    // Folders of the resource store the build loads before visiting ("" is
    // the whole store).
    static inline std::vector<std::string> storeFolders = {""};
    void SetKey(const std::string& text) { key = NormalizeKey(text); }
    // Authoring: the key from the object's name.
    void Reset();
    // Authoring: the entry stands for the furniture product on its own object.
    void SelectProduct();

    void Reflect(Reflector& r) override;

private:
    // Builds the registry when absent; the object under `key`, or nullptr.
    static Object* Lookup(const std::string& key);
    static void WarnMissing(const std::string& key);
    static void WarnMismatch(const std::string& key, const Object* cached, const std::string& requested);

    template <class T>
    static std::string TypeName() {
        if constexpr (requires { T::StaticType(); })
            return T::StaticType().name();
        else
            return typeid(T).name();
    }
};
