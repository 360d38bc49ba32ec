/*
 * Turns the pointer's offset from the stick's centre into a turn rate for the camera. OnPress sets
 * the held state and the camera lock; Update then moves the knob and adds to the camera's angles
 * on each frame until release.
 */
#include "core/OrbitThumb.h"

#include <algorithm>

#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/system/Time.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(OrbitThumb)

void OrbitThumb::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("maxSpeed", maxSpeed);
    r.Field("knob", knob);
    r.Field("knobLeash", knobLeash);
}

void OrbitThumb::OnPress(bool pressed) {
    _isPressed = pressed;
    if (ZarnCamera* cam = ZarnCamera::instance) cam->lockControls = pressed;
    if (!pressed)
        if (Transform* k = knob.get()) k->SetLocalPosition(Vector3::zero());
}

// Widgets live in screen pixels, so the widget's world position is its screen position.
Vector2 OrbitThumb::ScreenPosition() const {
    Vector3 p = transform()->position();
    return {p.x, p.y};
}

void OrbitThumb::Update() {
    if (!_isPressed) return;
    Vector2 c = ScreenPosition();
    Vector2 offset = Input::pointerPosition() - c;
    // A negative leash counts as zero, which pins the knob to the centre.
    float leash = std::max(knobLeash, 0.0f);
    float length = offset.magnitude();
    // Shortens the offset to the leash and keeps its direction: with a leash of 10, (30, 40) has
    // length 50 and becomes (6, 8). As the leash is at least 0, a zero length never gets divided
    // by.
    if (length > leash) offset = offset * (leash / length);
    Vector2 k = c + offset;
    if (Transform* t = knob.get()) t->SetPosition({k.x, k.y, t->position().z});

    ZarnCamera* cam = ZarnCamera::instance;
    // A zero leash would divide by zero; such a stick has no deflection.
    if (!cam || knobLeash <= 0) return;
    // Deflection as a share of the leash, so (6, 8) gives (0.6, 0.8) and neither axis exceeds 1 in
    // size.
    Vector2 d = offset / knobLeash;
    float step = Time::deltaTime() * maxSpeed;
    cam->pyz.y += d.x * step;
    cam->pyz.x -= d.y * step;
}

}  // namespace StandardConfigurator
