/*
 * Adds the product layers to a camera's culling mask or takes them out, following SkarvoMarker's
 * tracking state each frame. Update also moves the video background to the AR layer once.
 */
#include "ar/ArCamera.h"

#include "ar/SkarvoMarker.h"
#include "platform/ar/VideoBackground.h"
#include "platform/render/Camera.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(ArCamera)

ArCamera* ArCamera::instance() {
    return ClassInstance<ArCamera>::get();
}

void ArCamera::Awake() {
    ClassInstance<ArCamera>::Set(this);
}

void ArCamera::RenderProducts(bool on) {
    Camera* cam = camera.get();
    if (!cam) return;
    if (on)
        cam->cullingMask |= productLayers;
    else
        cam->cullingMask &= ~productLayers;
}

void ArCamera::Update() {
    Camera* cam = camera.get();
    if (!fixedVideoBackground && cam) {
        // The background may not exist yet in the first frames, so the search repeats until it
        // finds one.
        if (auto* plane = cam->gameObject()->GetComponentInChildren<VideoBackground>(true)) {
            plane->gameObject()->layer = arCameraLayer;
            fixedVideoBackground = true;
        }
    }
    // Only the productLayers bits change; other layers in the mask stay as they are.
    RenderProducts(SkarvoMarker::isTrackingAnything());
}

void ArCamera::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("camera", camera);
    r.Field("productLayers", productLayers);
    r.Field("arCameraLayer", arCameraLayer);
}
