#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

class World;

// A node of the scene (or of a template outside it): name, own active flag,
// layer, a transform and components.
class GameObject final : public Object {
    SKARVO_TYPE(GameObject, Object)

public:
    GameObject();
    ~GameObject() override;

    World* world() const { return _world; }
    Transform* transform() const { return _transform; }
    int layer = 0;

    bool activeSelf() const { return _activeSelf; }
    // Own flag and every parent's flag are set.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);
    // Scene objects get lifecycle calls; templates and other loaded-but-unplaced trees do not.
    bool inScene() const { return _inScene; }
    // Survives scene changes.
    bool dontDestroyOnLoad = false;
    // Identifier of the scene the object belongs to (0: none / created at run time).
    int sceneId = 0;
    // Path of the content file a template was loaded from ("" for others).
    const std::string& sourcePath() const { return _sourcePath; }

    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* ptr = owned.get();
        AttachComponent(std::move(owned));
        return ptr;
    }
    // Adds a component made by the type registry; nullptr for an abstract type.
    Component* AddComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Bumped whenever a component is added or removed; for caches of lookups that found nothing.
    unsigned componentsVersion() const { return _componentsVersion; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = true) const {
        for (const GameObject* go = this; go; go = go->parentObject())
            if (includeInactive || go->activeInHierarchy())
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    // Depth first, this object first; skips inactive objects unless asked.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeSelf) return;
        GetComponents(out);
        for (Transform* child : _transform->children())
            child->gameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    GameObject* parentObject() const;

private:
    friend class World;
    friend class Component;
    friend class ContentLoader;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);
    void WakeComponent(Component* c);

    World* _world = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _inScene = false;
    bool _destroyQueued = false;
    unsigned _componentsVersion = 0;
    std::string _sourcePath;
};
