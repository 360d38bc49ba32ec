/*
 * Shifts the camera's pivot a little on each frame while the button is held. OnPress only stores
 * the state; Update looks the camera up anew each time and does nothing when there is none.
 */
#include "core/PanBtn.h"

#include "core/ZarnCamera.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Time.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(PanBtn)

void PanBtn::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("direction", direction);
    r.Field("speed", speed);
}

void PanBtn::OnPress(bool pressed) { _isPressed = pressed; }

void PanBtn::Update() {
    ZarnCamera* cam = ZarnCamera::instance;
    if (!_isPressed || !cam) return;
    // Scaling by frame time keeps the pace independent of the frame rate: at speed 1, a frame of
    // 0.02 s moves the pivot 0.02 units.
    float s = Time::deltaTime() * speed;
    // Left and Right move the scene, not the view: the pivot goes the other way.
    switch (direction) {
        case Direction::Up: cam->pivot = cam->pivot + Vector3::up() * s; break;
        case Direction::Down: cam->pivot = cam->pivot + Vector3::down() * s; break;
        case Direction::Left: cam->pivot = cam->pivot - Vector3::left() * s; break;
        case Direction::Right: cam->pivot = cam->pivot - Vector3::right() * s; break;
    }
}

}  // namespace StandardConfigurator
