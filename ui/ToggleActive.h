#pragma once
#include "platform/scene/Component.h"

// Shows or hides its own object from authored events.
class ToggleActive : public Component {
    SKARVO_TYPE(ToggleActive, Component)

public:
    void Set(bool active);
    void Toggle();
    void Reflect(Reflector& r) override;
};
