/*
 * Turns mouse buttons and wheel into pan, orbit and zoom input for the current ZarnCamera, once
 * per Update.
 */
#include "app/MouseCameraControl.h"

#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIEventSystem.h"

SKARVO_DEFINE_TYPE(MouseCameraControl)

void MouseCameraControl::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("wheelInches", wheelInches);
}

void MouseCameraControl::Update() {
    auto* cam = StandardConfigurator::ZarnCamera::instance;
    Vector2 mouse = Input::mousePosition();
    bool orbit = Input::GetMouseButton(1);
    bool pan = Input::GetMouseButton(2) ||
               (orbit && (Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift)));
    // Without an active camera the drag is dropped, so holding the button until one returns starts
    // from a zero delta, not from a stale _last.
    if (!cam || !cam->isActiveAndEnabled()) {
        _dragging = false;
        return;
    }
    if (orbit || pan) {
        // The press itself moves nothing; movement counts from there.
        Vector2 delta = _dragging ? mouse - _last : Vector2();
        if (pan)
            cam->AddPanInput(delta);
        else
            cam->AddOrbitInput(delta);
        _dragging = true;
    } else {
        _dragging = false;
    }
    _last = mouse;
    float wheel = Input::mouseScrollDelta();
    // The pointer position goes along with the zoom; two wheel steps at the default 0.04 give
    // 0.08.
    if (wheel != 0 && !UIEventSystem::hoveredObject()) cam->AddZoomInput(wheel * wheelInches, mouse);
}
