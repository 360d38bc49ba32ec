#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(Component)

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return _enabled && _awoken && _gameObject && _gameObject->activeInHierarchy() &&
           _gameObject->inScene();
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (!_gameObject || !_gameObject->inScene() || !_gameObject->activeInHierarchy() || !_awoken) return;
    if (value) {
        OnEnable();
        if (!_started) _gameObject->world()->QueueStart(this);
    } else {
        OnDisable();
    }
}
