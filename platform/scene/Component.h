#pragma once
#include "platform/scene/Object.h"

class GameObject;
class Transform;
class Collider;

// A behaviour attached to a game object. The world calls the hooks in a fixed
// order every frame; see World::Tick.
class Component : public Object {
    SKARVO_TYPE(Component, Object)

public:
    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled, woken and on an object active in the hierarchy of the scene.
    bool isActiveAndEnabled() const { return _live; }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    // A collider touching one of this object's trigger colliders during a physics step.
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnDestroy() {}

    bool hasAwoken() const { return _awoken; }
    bool hasStarted() const { return _started; }

private:
    friend class GameObject;
    friend class World;
    friend class ContentLoader;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _destroyQueued = false;
    bool _startQueued = false;
    bool _live = false;  // isActiveAndEnabled, kept current by RefreshLive
    void RefreshLive();
    int _worldIndex = -1;  // position in the world's creation-ordered list
};
