/*
 * Owns the game objects and drives their components through each frame. NewObject adds a bare
 * object to _objects, and WakeTree places a finished tree in the scene by registering its
 * components in _components, the list the frame loops walk. Templates also live in _objects, but
 * with _inScene false, and get no hooks. Destroy only queues; DestroyQueued runs the hooks, frees
 * the objects and compacts _components. Until then a destroyed component leaves a null slot, so
 * loops over that list test for null. Changes to it bump _componentsVersion, which tells Index
 * that its caches are stale.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <unordered_map>

#include "platform/input/Input.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentLoader.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/system/Time.h"

namespace {
World* g_current = nullptr;

// A function-local static, so other files can add hooks from their own static initializers
// whatever the initialization order. The list is not cleared: the hooks run at the end of every
// world.
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Collects the addresses and kinds of an object's reflected fields.
class SlotCollector final : public Reflector {
public:
    struct Slot {
        void* address;
        const FieldType* type;
    };
    std::vector<Slot> slots;

protected:
    void OnField(const char*, void* address, const FieldType& type) override { slots.push_back({address, &type}); }
};

class MapCloneMap final : public CloneMap {
public:
    std::unordered_map<const Object*, Object*> map;
    // Returns null for an object outside the copied tree.
    Object* Find(const Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? nullptr : it->second;
    }
};

// Copies reflected fields from `src` to `dst` (same type) and remaps references.
void CopyFields(Object& src, Object& dst, const CloneMap& map) {
    SlotCollector from, to;
    src.Reflect(from);
    dst.Reflect(to);
    // Both objects have the same type and so list the same fields in the same order, which lets
    // slots be paired by index. The minimum keeps the loop in bounds should the two lists differ
    // in length.
    size_t n = std::min(from.slots.size(), to.slots.size());
    for (size_t i = 0; i < n; ++i) {
        to.slots[i].type->Copy(to.slots[i].address, from.slots[i].address);
        to.slots[i].type->Remap(to.slots[i].address, map);
    }
}
}  // namespace

World::World(std::string contentRoot) {
    assert(!g_current && "only one world at a time");
    g_current = this;
    _assets = std::make_unique<AssetStore>(*this, std::move(contentRoot));
    Time::Reset();
    Input::Reset();
}

World::~World() {
    // From here on Destroy() ignores requests, so hooks that call it cannot queue objects the
    // destructor is already taking down.
    _tearingDown = true;
    // Scene objects get their disable and destroy hooks; templates get none.
    for (Component* c : _components)
        if (c && c->_awoken && c->_enabled && c->_gameObject->activeInHierarchy()) c->OnDisable();
    for (Component* c : _components)
        if (c && c->_awoken) c->OnDestroy();
    // Everything is marked dead before any of it is freed, so a Ref read by a later destructor
    // gives null instead of a pointer to freed memory.
    for (auto& go : _objects) {
        for (auto& c : go->_components)
            c->MarkDestroyed();
        go->MarkDestroyed();
    }
    _assets.reset();
    _objects.clear();
    _extensions.clear();
    for (auto& hook : ResetHooks())
        hook();
    // Cleared last, because destructors run by the lines above may still need the world: a
    // RoutineHost that never got OnDestroy removes its service through CurrentOrNull().
    g_current = nullptr;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("No world exists: World::Current() called outside a world's life");
    return *g_current;
}

World* World::CurrentOrNull() {
    return g_current;
}

void World::AddResetHook(std::function<void()> fn) {
    ResetHooks().push_back(std::move(fn));
}

// ---------------------------------------------------------------- objects

GameObject* World::NewObject(const std::string& name, bool inScene) {
    auto go = std::make_unique<GameObject>();
    GameObject* ptr = go.get();
    ptr->name = name;
    ptr->_world = this;
    ptr->_inScene = inScene;
    ptr->sceneId = inScene ? _sceneId : 0;
    auto t = std::make_unique<Transform>();
    t->_gameObject = ptr;
    // A transform is not registered or woken like other components, so its flags are set as if
    // both steps had happened.
    t->_awoken = true;
    t->_started = true;
    ptr->_transform = t.get();
    ptr->_components.push_back(std::move(t));
    _objects.push_back(std::move(go));
    return ptr;
}

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    GameObject* go = NewObject(name, true);
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

// Stores the component's slot in _worldIndex, so that destroying it can null that slot without a
// search. Transforms stay out of the list and therefore get no per-frame hooks.
void World::Register(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;
    c->_worldIndex = static_cast<int>(_components.size());
    _components.push_back(c);
    ++_componentsVersion;
}

void World::QueueStart(Component* c) {
    // The flag keeps a component from being queued twice, for example when it is disabled and
    // enabled again before its Start has run.
    if (c->_startQueued || c->_started) return;
    c->_startQueued = true;
    _pendingStart.emplace_back(c);
}

// Copies a tree in three stages: build all objects and empty components while filling the map,
// copy the reflected fields, then place the root. The copy stays out of the scene until WakeTree,
// so no hook sees it half built. References can point forwards or backwards in the tree, which is
// why no field is copied before the map is complete.
GameObject* World::CloneTree(const GameObject* original, Transform* parent, bool inScene, bool worldPositionStays) {
    MapCloneMap map;
    std::vector<std::pair<Component*, Component*>> pairs;

    // Objects and empty components first, so references can be remapped.
    std::function<GameObject*(const GameObject*, Transform*)> build = [&](const GameObject* src, Transform* dstParent) {
        GameObject* dst = NewObject(src->name, false);
        dst->layer = src->layer;
        dst->_activeSelf = src->_activeSelf;
        dst->dontDestroyOnLoad = false;
        map.map[src] = dst;
        map.map[src->transform()] = dst->transform();
        Transform* t = dst->transform();
        t->_localPosition = src->transform()->_localPosition;
        t->_localRotation = src->transform()->_localRotation;
        t->_localScale = src->transform()->_localScale;
        if (dstParent) {
            t->_parent = dstParent;
            dstParent->_children.push_back(t);
        }
        for (auto& c : src->_components) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            std::unique_ptr<Object> made = c->GetType().Create();
            auto* copy = dynamic_cast<Component*>(made.get());
            const Component& original = *c;
            // A component class without its own type record inherits GetType() from its base, so
            // Create() would quietly build the base class. Comparing the exact dynamic types
            // catches this, and the unique_ptr frees the wrong object.
            if (!copy || typeid(*copy) != typeid(original)) {
                Log::Error("Instantiate: component type " + std::string(typeid(original).name()) +
                               " is not registered; it is left out of the copy",
                           src);
                continue;
            }
            // Ownership passes from `made` to the component list of the new object; `copy` is the
            // same object seen as a Component.
            made.release();
            copy->_gameObject = dst;
            copy->_enabled = c->_enabled;
            dst->_components.push_back(std::unique_ptr<Component>(copy));
            ++dst->_componentsVersion;
            map.map[c.get()] = copy;
            pairs.push_back({c.get(), copy});
        }
        for (Transform* child : src->transform()->children())
            build(child->gameObject(), t);
        return dst;
    };
    // Built without a parent, so that a copy placed under a node of its own original is not walked
    // by the recursion that is creating it.
    GameObject* root = build(original, nullptr);

    for (auto& [src, dst] : pairs)
        CopyFields(*src, *dst, map);

    Transform* rt = root->transform();
    // With a parent, the copied local values are kept, unless worldPositionStays asks for the
    // original's world position and rotation. Without one, a nested original has its world values
    // written into the local fields: a child at local x 2 under an unrotated, unscaled parent at x
    // 10 yields a root at x 10 + 2 = 12.
    if (parent) {
        rt->_parent = parent;
        parent->_children.push_back(rt);
        if (worldPositionStays) {
            rt->_dirty = false;
            rt->MarkDirty();
            rt->SetPositionAndRotation(original->transform()->position(), original->transform()->rotation());
        }
    } else if (original->transform()->parent()) {
        rt->_localPosition = original->transform()->position();
        rt->_localRotation = original->transform()->rotation();
        rt->_localScale = original->transform()->lossyScale();
    }
    rt->_dirty = false;
    rt->MarkDirty();
    root->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);

    if (inScene) WakeTree(root);
    return root;
}

void World::WakeTree(GameObject* root) {
    // Mark the whole tree as placed first, so wake hooks see a consistent scene.
    std::vector<GameObject*> order;
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        go->_inScene = true;
        go->sceneId = _sceneId;
        order.push_back(go);
        for (Transform* c : go->transform()->children())
            collect(c->gameObject());
    };
    collect(root);
    // All components are registered before the first one wakes, so a wake hook can already find
    // any other component of the tree through Index. Those on inactive objects are registered too,
    // but not woken here.
    for (GameObject* go : order)
        for (auto& c : go->_components)
            Register(c.get());
    for (GameObject* go : order) {
        if (!go->_activeInHierarchy) continue;
        // Loops by index because a wake hook may add components to this object and reallocate the
        // vector.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (dynamic_cast<Transform*>(c)) continue;
            go->WakeComponent(c);
        }
    }
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    return CloneTree(original, parent, true, worldPositionStays);
}

// Makes a copy that stays out of the scene: its components are neither registered nor woken.
GameObject* World::CloneDetached(const GameObject* original) {
    if (!original) return nullptr;
    return CloneTree(original, nullptr, false, false);
}

Component* World::MatchComponent(const Component* original, GameObject* clone) {
    const GameObject* src = original->gameObject();
    // Position of the component among those of its own type on its object.
    size_t index = 0;
    const std::type_info& type = typeid(*original);
    for (auto& c : src->_components) {
        const Component& each = *c;
        if (&each == original) break;
        if (typeid(each) == type) ++index;
    }
    for (auto& c : clone->_components) {
        const Component& each = *c;
        // The index drops only on a type match, because && skips the decrement otherwise. For the
        // second component of its type it starts at 1: the first match lowers it to 0, the second
        // is returned. Null means the clone lacks that component.
        if (typeid(each) == type && index-- == 0) return c.get();
    }
    return nullptr;
}

// Only queues the object, which stays alive until DestroyQueued runs. Repeated requests for the
// same game object or component are dropped by the _destroyQueued flag.
void World::Destroy(Object* obj) {
    if (!obj || !obj->IsAlive() || _tearingDown) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->_destroyQueued) return;
        go->_destroyQueued = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning("A transform cannot be destroyed on its own; destroy its game object", c->gameObject());
            return;
        }
        if (c->_destroyQueued) return;
        c->_destroyQueued = true;
    }
    _destroyQueue.push_back(obj);
}

void World::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(c);
    else
        _assets->Unload(obj);
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                  [](auto& o) {
                                      return !o->IsAlive();
                                  }),
                   _objects.end());
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->_gameObject;
    c->_live = false;
    if (go->_inScene && c->_awoken) {
        if (c->_enabled && go->_activeInHierarchy) c->OnDisable();
        c->OnDestroy();
    }
    if (c->_worldIndex >= 0) {
        // The slot is nulled rather than erased, so the other components keep their _worldIndex
        // and a loop in progress does not skip one.
        _components[c->_worldIndex] = nullptr;
        ++_componentsVersion;
    }
    // Must come before the erase below, which frees the component.
    c->MarkDestroyed();
    auto& list = go->_components;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [c](auto& p) {
                                  return p.get() == c;
                              }),
               list.end());
    ++go->_componentsVersion;
}

// Runs every OnDisable in the tree before the first OnDestroy, and marks objects dead only after
// both, so hooks can still reach the rest of the tree through their Refs. Only the root is
// detached, since links inside the tree die with it. The memory is left to the caller, which
// sweeps dead objects out of _objects.
void World::DestroyNow(GameObject* root) {
    std::vector<GameObject*> tree;
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        tree.push_back(go);
        for (Transform* c : go->transform()->children())
            collect(c->gameObject());
    };
    collect(root);
    for (GameObject* go : tree)
        if (go->_inScene && go->_activeInHierarchy)
            for (auto& c : go->_components) {
                c->_live = false;
                if (c->_awoken && c->_enabled && !dynamic_cast<Transform*>(c.get())) c->OnDisable();
            }
    for (GameObject* go : tree)
        if (go->_inScene)
            for (size_t i = 0; i < go->_components.size(); ++i) {
                Component* c = go->_components[i].get();
                if (c->_awoken && !dynamic_cast<Transform*>(c)) c->OnDestroy();
            }
    root->transform()->DetachFromParent();
    for (GameObject* go : tree) {
        for (auto& c : go->_components) {
            if (c->_worldIndex >= 0) _components[c->_worldIndex] = nullptr;
            c->MarkDestroyed();
        }
        go->MarkDestroyed();
    }
    ++_componentsVersion;
}

void World::DestroyQueued() {
    bool any = false;
    // Hooks may queue more objects, so this repeats until the queue stays empty.
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(_destroyQueue);
        for (auto& ref : batch) {
            Object* obj = ref.get();
            // If a parent and its child were both queued, destroying the parent also kills the
            // child, and the child's Ref then reads null.
            if (!obj) continue;
            any = true;
            if (auto* go = dynamic_cast<GameObject*>(obj))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(obj))
                DestroyComponentNow(c);
        }
    }
    if (!any) return;
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                  [](auto& o) {
                                      return !o->IsAlive();
                                  }),
                   _objects.end());
    // Compact the creation-ordered list.
    size_t w = 0;
    // Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's
    // _worldIndex changes from 2 to 1.
    for (size_t r = 0; r < _components.size(); ++r)
        if (Component* c = _components[r]) {
            c->_worldIndex = static_cast<int>(w);
            _components[w++] = c;
        }
    _components.resize(w);
    ++_componentsVersion;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : _objects)
        if (go->_inScene && go->IsAlive() && !go->transform()->parent()) out.push_back(go.get());
    return out;
}

// Scans linearly and skips templates and inactive objects. When names repeat, the one earliest in
// _objects wins.
GameObject* World::Find(const std::string& name) const {
    for (auto& go : _objects)
        if (go->_inScene && go->IsAlive() && go->activeInHierarchy() && go->name == name) return go.get();
    return nullptr;
}

// Rebuilds the list for a key only if components have changed since it was last filled. Each entry
// also keeps the pointer returned by `cast`, whose address can differ from the Component's when
// the key is an interface. The result refers to the cache itself, so a later call with the same
// key may refill it.
const std::vector<World::IndexEntry>& World::Index(std::type_index key, void* (*cast)(Component*)) {
    IndexCache& cache = _index[key];
    if (cache.version != _componentsVersion) {
        cache.entries.clear();
        for (Component* c : _components)
            if (c)
                if (void* p = cast(c)) cache.entries.push_back({c, p});
        cache.version = _componentsVersion;
    }
    return cache.entries;
}

// ---------------------------------------------------------------- frame

int World::AddEarlyService(Service fn) {
    // Both service lists draw ids from one counter, which lets RemoveService search them by id
    // alone.
    _earlyServices.push_back({++_nextServiceId, std::make_shared<Service>(std::move(fn))});
    return _nextServiceId;
}

int World::AddFrameService(Service fn) {
    _frameServices.push_back({++_nextServiceId, std::make_shared<Service>(std::move(fn))});
    return _nextServiceId;
}

void World::RemoveService(int id) {
    for (auto* list : {&_earlyServices, &_frameServices})
        for (ServiceEntry& e : *list)
            if (e.id == id) e.removed = true;
    // During a pass the entry is only marked, because erasing it would shift the indexes
    // RunServices is using. The outermost pass drops it at its end.
    if (_servicePasses == 0) DropRemovedServices();
}

void World::DropRemovedServices() {
    for (auto* list : {&_earlyServices, &_frameServices})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](auto& e) {
                                       return e.removed;
                                   }),
                    list->end());
}

// Services added during the pass run in it too.
void World::RunServices(std::vector<ServiceEntry>& list) {
    ++_servicePasses;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].removed) continue;
        // Holding the function here keeps it valid if a service adds another and the list
        // reallocates during the call.
        std::shared_ptr<Service> fn = list[i].fn;
        (*fn)();
    }
    if (--_servicePasses == 0) DropRemovedServices();
}

void World::RunStarts() {
    // A Start that queues further components has them started in the same frame. The limit of 64
    // passes stops an endless chain; what is left stays queued for the next frame.
    for (int pass = 0; pass < 64 && !_pendingStart.empty(); ++pass) {
        std::vector<Ref<Component>> batch;
        batch.swap(_pendingStart);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            c->_startQueued = false;
            // A component that is inactive now leaves the queue with its flag cleared, so
            // QueueStart can accept it again later.
            if (c->_started || !c->isActiveAndEnabled()) continue;
            c->_started = true;
            c->Start();
        }
    }
}

// Turns variable frame time into whole fixed steps and carries the rest over. With a
// fixedDeltaTime of 0.02 and an empty accumulator, a dt of 0.05 runs two steps and keeps 0.01. A
// dt of 0.5 runs eight steps and discards the remaining 0.34. The small tolerance keeps rounding
// error from delaying a step that is due.
void World::RunFixedSteps(float dt) {
    _fixedAccumulator += dt;
    int steps = 0;
    while (_fixedAccumulator >= fixedDeltaTime - 1e-6f && steps < 8) {
        _fixedAccumulator -= fixedDeltaTime;
        ++steps;
        size_t n = _components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = _components[i];
            if (c && c->_started && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        for (size_t i = 0; i < _extensions.size(); ++i)
            _extensions[i]->Step();
    }
    if (steps == 8) _fixedAccumulator = 0;  // do not spiral after a long stall
}

// The order matters: starts come before the fixed steps and Update, so a component has had Start
// before either hook. Frame services, which step routines, run between Update and LateUpdate, and
// queued objects are destroyed last.
void World::Tick(float dt) {
    ++_frameCount;
    _deltaTime = dt;
    _time += dt;
    Time::Advance(dt, _frameCount);
    Input::BeginFrame();
    RunServices(_earlyServices);
    RunStarts();
    RunFixedSteps(dt);
    // The size is taken once, so components registered during the pass are not visited in it.
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->isActiveAndEnabled()) c->Update();
    }
    RunServices(_frameServices);
    n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_started && c->isActiveAndEnabled()) c->LateUpdate();
    }
    DestroyQueued();
}

// ---------------------------------------------------------------- scenes

int World::LoadScene(const std::string& path, std::string* error) {
    ContentLoader loader(*this);
    std::vector<GameObject*> roots;
    std::string err;
    // The new scene is loaded before the old one is touched, so a failure returns 0 and leaves the
    // current scene running. The loaded roots must not be marked _inScene yet, or UnloadScene
    // would destroy them too.
    if (!loader.LoadObjects(path, roots, err)) {
        Log::Error("Scene " + path + " failed to load: " + err);
        if (error) *error = err;
        return 0;
    }
    UnloadScene();
    _sceneId = ++_nextSceneId;
    for (GameObject* root : roots)
        WakeTree(root);
    for (auto& fn : onSceneLoaded)
        fn(_sceneId);
    return _sceneId;
}

// Destroys at once instead of at the end of the frame, and also flushes whatever else was queued.
// dontDestroyOnLoad is read on root objects only, so a child carrying the flag still goes with its
// root.
void World::UnloadScene() {
    std::vector<GameObject*> doomed;
    for (auto& go : _objects)
        if (go->_inScene && go->IsAlive() && !go->transform()->parent() && !go->dontDestroyOnLoad)
            doomed.push_back(go.get());
    for (GameObject* go : doomed)
        Destroy(go);
    DestroyQueued();
}
