#pragma once
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIPressHandler.h"

class Transform;

namespace StandardConfigurator {

// On-screen thumb stick: while held, the knob follows the pointer on a leash
// and the deflection turns the orbit camera. Locks the camera's touch
// gestures meanwhile, so the finger on the stick does not also orbit.
class OrbitThumb : public Component, public IUIPressHandler {
    SKARVO_TYPE(OrbitThumb, Component)

public:
    float maxSpeed = 1;  // degrees per second at full deflection
    Ref<Transform> knob;
    float knobLeash = 10;  // pixels

    void Reflect(Reflector& r) override;
    void OnPress(bool pressed) override;
    void Update() override;

    bool isPressed() const { return _isPressed; }

private:
    Vector2 ScreenPosition() const;

    bool _isPressed = false;
};

}  // namespace StandardConfigurator
