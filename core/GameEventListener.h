#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class GameEvent;

// Runs its authored response whenever its game event is raised, while enabled.
class GameEventListener : public Component {
    SKARVO_TYPE(GameEventListener, Component)

public:
    Ref<GameEvent> gameEvent;
    Event<> response;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnEventRaised();

private:
    Ref<GameEvent> _registeredWith;  // unregister from the one registered with, even if gameEvent changed
};

}  // namespace StandardConfigurator
