/*
 * While held, shifts the zoom of the current orbit camera a little every frame.
 */
#include "core/ZoomBtn.h"

#include "core/ZarnCamera.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Time.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(ZoomBtn)

void ZoomBtn::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("direction", direction);
    r.Field("speed", speed);
}

void ZoomBtn::OnPress(bool pressed) { _isPressed = pressed; }

void ZoomBtn::Update() {
    ZarnCamera* cam = ZarnCamera::instance;
    if (!_isPressed || !cam) return;
    // Scaled by frame time so the rate does not depend on the frame rate: speed 2 over 0.05 s
    // gives 0.1.
    float step = Time::deltaTime() * speed;
    // The camera clamps the zoom in its next integration.
    cam->pyz.z += direction == Direction::In ? -step : step;
}

}  // namespace StandardConfigurator
