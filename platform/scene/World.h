#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/WorldExtension.h"

class AssetStore;

// Owns every game object, component and asset of one run and drives the
// frame. Tick(dt) runs, in order: input snapshot; early services (the widget
// kit's event pass); start of new components; fixed physics steps (physics-step
// hooks, then that step's trigger contacts); per-frame hooks in creation order;
// frame services (requests, routines); after-update hooks; end-of-frame
// destruction. Exactly one world exists at a time (World::Current()).
class World {
public:
    explicit World(std::string contentRoot = "");
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The one world; throws std::logic_error when none exists.
    static World& Current();
    static World* CurrentOrNull();

    // ---- objects ----
    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
    // Deep copy of `original`'s tree into the scene. References inside the tree
    // point at the copies; references outside keep their target. The copy wakes.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
    template <class T>
    T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
        return CloneComponentOf(
            original, Instantiate(static_cast<const Component*>(original)->gameObject(), parent, worldPositionStays));
    }
    // Copy outside the scene: no lifecycle calls (used for run-time templates).
    GameObject* CloneDetached(const GameObject* original);
    void Destroy(Object* obj);
    // Destroys now, hooks included. Only for teardown and tools.
    void DestroyImmediate(Object* obj);

    // Live components of the scene whose type is or derives from T, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        const auto& entries = Index(typeid(T), [](Component* c) -> void* {
            return dynamic_cast<T*>(c);
        });
        out.reserve(entries.size());
        for (const auto& e : entries)
            if (includeInactive || e.component->isActiveAndEnabled()) out.push_back(static_cast<T*>(e.cast));
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        const auto& entries = Index(typeid(T), [](Component* c) -> void* {
            return dynamic_cast<T*>(c);
        });
        for (const auto& e : entries)
            if (includeInactive || e.component->isActiveAndEnabled()) return static_cast<T*>(e.cast);
        return nullptr;
    }
    std::vector<GameObject*> RootObjects() const;
    GameObject* Find(const std::string& name) const;  // first active scene object of that name

    // ---- frame ----
    void Tick(float deltaTime = 0.02f);
    float fixedDeltaTime = 0.02f;
    int frameCount() const { return _frameCount; }
    float time() const { return _time; }
    float deltaTime() const { return _deltaTime; }

    using Service = std::function<void()>;
    // Runs every frame after the input snapshot, before any component hook.
    int AddEarlyService(Service fn);
    // Runs every frame after the per-frame hooks, before the after-update hooks.
    int AddFrameService(Service fn);
    void RemoveService(int id);

    // Class-wide state that must be emptied when a world ends (registries,
    // instance pointers, histories) registers a reset here, usually from a
    // static initialiser. Every hook runs when any world is destroyed.
    static void AddResetHook(std::function<void()> fn);

    // ---- scenes ----
    // Replaces the current scene by the objects of a content file; returns the
    // scene id, or 0 when the file failed to load (the old scene stays).
    int LoadScene(const std::string& path, std::string* error = nullptr);
    void UnloadScene();
    int currentSceneId() const { return _sceneId; }
    // Called after a scene was loaded (id as argument).
    std::vector<std::function<void(int)>> onSceneLoaded;

    AssetStore& assets() { return *_assets; }
    // This world's T (a WorldExtension), made on first use.
    template <class T>
    T& Extension();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class ContentLoader;

    struct IndexEntry {
        Component* component;
        void* cast;
    };
    struct IndexCache {
        unsigned version = ~0u;
        std::vector<IndexEntry> entries;
    };
    const std::vector<IndexEntry>& Index(std::type_index key, void* (*cast)(Component*));
    template <class T>
    static T* CloneComponentOf(const T* original, GameObject* clone);
    static Component* MatchComponent(const Component* original, GameObject* clone);

    GameObject* NewObject(const std::string& name, bool inScene);
    void Register(Component* c);
    void QueueStart(Component* c);
    void RunStarts();
    void RunFixedSteps(float dt);
    void DestroyQueued();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void WakeTree(GameObject* root);
    GameObject* CloneTree(const GameObject* original, Transform* parent, bool inScene, bool worldPositionStays);

    std::vector<std::unique_ptr<GameObject>> _objects;  // roots and children alike
    std::vector<Component*> _components;                // scene components in creation order; null when gone
    std::vector<Ref<Component>> _pendingStart;
    // Weak handles: an entry may be destroyed at once (DestroyImmediate) or with its parent meanwhile.
    std::vector<Ref<Object>> _destroyQueue;
    unsigned _componentsVersion = 0;
    std::unordered_map<std::type_index, IndexCache> _index;

    // A service may remove itself or add others while it runs: the function
    // is shared so the running call keeps it, and removal during a pass only
    // marks the entry, which the end of the pass drops.
    struct ServiceEntry {
        int id;
        std::shared_ptr<Service> fn;
        bool removed = false;
    };
    void RunServices(std::vector<ServiceEntry>& list);
    void DropRemovedServices();
    int _servicePasses = 0;
    std::vector<ServiceEntry> _earlyServices;
    std::vector<ServiceEntry> _frameServices;
    int _nextServiceId = 0;

    std::unique_ptr<AssetStore> _assets;
    std::vector<std::unique_ptr<WorldExtension>> _extensions;
    float _time = 0, _deltaTime = 0, _fixedAccumulator = 0;
    int _frameCount = 0;
    int _sceneId = 0;
    int _nextSceneId = 0;
    bool _tearingDown = false;
};

template <class T>
T& World::Extension() {
    for (auto& e : _extensions)
        if (auto* t = dynamic_cast<T*>(e.get())) return *t;
    _extensions.push_back(std::make_unique<T>());
    return static_cast<T&>(*_extensions.back());
}

template <class T>
T* World::CloneComponentOf(const T* original, GameObject* clone) {
    return clone ? dynamic_cast<T*>(MatchComponent(original, clone)) : nullptr;
}

// Short forms for component code.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
