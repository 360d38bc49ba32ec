/*
 * Ties a game event to an authored response for as long as the component is enabled, with the
 * event remembered between OnEnable and OnDisable.
 */
#include "core/GameEventListener.h"

#include "core/GameEvent.h"
#include "platform/scene/Reflector.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(GameEventListener)

void GameEventListener::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("gameEvent", gameEvent);
    r.Field("response", response);
    r.Method("OnEventRaised", &GameEventListener::OnEventRaised);
}

void GameEventListener::OnEnable() {
    // With no event assigned at this moment nothing is registered; one assigned later takes effect
    // at the next enable.
    if (GameEvent* e = gameEvent.get()) {
        e->RegisterListener(this);
        _registeredWith = e;
    }
}

void GameEventListener::OnDisable() {
    if (GameEvent* e = _registeredWith.get()) e->UnregisterListener(this);
    // Forgotten after use, so a repeated disable does nothing.
    _registeredWith = nullptr;
}

void GameEventListener::OnEventRaised() { response.Invoke(); }

}  // namespace StandardConfigurator
