#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(Component)

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

// The frame loop asks this of every component several times a frame, so it is
// computed when one of its inputs changes rather than on every call.
void Component::RefreshLive() {
    _live = _enabled && _awoken && _gameObject && _gameObject->activeInHierarchy() && _gameObject->inScene();
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    RefreshLive();
    if (!_gameObject || !_gameObject->inScene() || !_gameObject->activeInHierarchy() || !_awoken) return;
    if (value) {
        OnEnable();
        if (!_started) _gameObject->world()->QueueStart(this);
    } else {
        OnDisable();
    }
}
