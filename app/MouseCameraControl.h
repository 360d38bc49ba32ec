#pragma once
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"

// Desktop mouse for the orbit camera: dragging with the right button orbits,
// with the middle button (or Shift and the right button) pans, and the wheel
// zooms. The left button stays with the products. The wheel is left to the
// widgets while the pointer is over one.
class MouseCameraControl : public Component {
    SKARVO_TYPE(MouseCameraControl, Component)

public:
    float wheelInches = 0.04f;  // zoom per wheel step, as a pinch of that width

    void Reflect(Reflector& r) override;
    void Update() override;

private:
    Vector2 _last;
    bool _dragging = false;
};
