#include "ar/ArCamera.h"

#include "ar/SkarvoMarker.h"
#include "platform/ar/VideoBackground.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(ArCamera)

namespace {
Ref<ArCamera>& Instance() {
    static Ref<ArCamera> instance;
    return instance;
}
const bool g_resetHook = (World::AddResetHook([] {
                              Instance().Reset();
                          }),
                          true);
}  // namespace

ArCamera* ArCamera::instance() {
    return Instance().get();
}

void ArCamera::Awake() {
    Instance() = this;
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
        if (auto* plane = cam->gameObject()->GetComponentInChildren<VideoBackground>(true)) {
            plane->gameObject()->layer = arCameraLayer;
            fixedVideoBackground = true;
        }
    }
    RenderProducts(SkarvoMarker::isTrackingAnything());
}

void ArCamera::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("camera", camera);
    r.Field("productLayers", productLayers);
    r.Field("arCameraLayer", arCameraLayer);
}
