/*
 * Forwards calls from the menus to callbacks in one shared Hooks object, and skips a callback that
 * is not set.
 */
#include "ui/ArViewSwitch.h"

#include "platform/ar/MarkerTracking.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

ArViewSwitch::Hooks& ArViewSwitch::hooks() {
    static Hooks h;
    return h;
}

void ArViewSwitch::ShowArView(bool ar) {
    if (hooks().showArView) hooks().showArView(ar);
}

void ArViewSwitch::SetActiveMarkers(int seriesId) {
    if (hooks().setActiveMarkers) hooks().setActiveMarkers(seriesId);
}

// Null when nothing is authored and tracking has no instance or no camera in use.
GameObject* ArViewSwitch::ArCameraObject(GameObject* authored) {
    if (authored) return authored;
    MarkerTracking* tracking = MarkerTracking::instance();
    Camera* cam = tracking ? tracking->cameraInUse() : nullptr;
    return cam ? cam->gameObject() : nullptr;
}
