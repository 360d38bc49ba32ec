/*
 * Adds components to a node and keeps its effective active state in step with its ancestors. Only
 * objects placed in a scene get lifecycle calls; elsewhere components are just stored and flags
 * updated. A component wakes when it is attached to an active scene object or when its object
 * turns active: Awake once, then OnEnable if enabled, then a queued start.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(GameObject)

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::parentObject() const {
    Transform* p = _transform ? _transform->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    // The subclass test is what makes the static_cast below valid.
    if (!type.IsSubclassOf(Component::StaticType()) || type.isAbstract()) return nullptr;
    std::unique_ptr<Object> obj = type.Create();
    auto* c = static_cast<Component*>(obj.release());
    AttachComponent(std::unique_ptr<Component>(c));
    return c;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    _components.push_back(std::move(component));
    ++_componentsVersion;
    if (_inScene && _world) {
        _world->Register(c);
        if (_activeInHierarchy) WakeComponent(c);
    }
}

void GameObject::WakeComponent(Component* c) {
    if (!c->_awoken) {
        // Set before Awake runs, so a nested wake of the same component does not call Awake again.
        c->_awoken = true;
        c->RefreshLive();
        c->Awake();
    }
    // Tested after Awake, which may have disabled the component or deactivated the object.
    if (c->_enabled && _activeInHierarchy) {
        c->OnEnable();
        if (!c->_started) _world->QueueStart(c);
    }
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    GameObject* p = parentObject();
    RefreshActive(p ? p->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    // Under an inactive parent, SetActive(true) changes only the own flag: true && false is still
    // false, so no hook runs.
    bool now = _activeSelf && parentActive;
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        if (_inScene && _world && !_world->_tearingDown) {
            // Hooks may add components; walk by index.
            for (size_t i = 0; i < _components.size(); ++i) {
                Component* c = _components[i].get();
                c->RefreshLive();
                if (now)
                    WakeComponent(c);
                else if (c->_awoken && c->_enabled)
                    c->OnDisable();
            }
        }
    }
    for (size_t i = 0; i < _transform->children().size(); ++i)
        _transform->children()[i]->gameObject()->RefreshActive(_activeInHierarchy);
}
