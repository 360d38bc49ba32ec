#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

// Lets one click callback fan out to an authored event list.
class BetterEvent : public Component {
    SKARVO_TYPE(BetterEvent, Component)

public:
    Event<> trigger;

    void Trigger() { trigger.Invoke(); }
    void Reflect(Reflector& r) override;
};
