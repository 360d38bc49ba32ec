#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Camera;

// The AR camera draws the video background always and the furniture only
// while a marker is tracked.
class ArCamera : public Component {
    SKARVO_TYPE(ArCamera, Component)

public:
    Ref<Camera> camera;
    std::uint32_t productLayers = 0;
    int arCameraLayer = 0;
    bool fixedVideoBackground = false;  // run-time

    static ArCamera* instance();
    void RenderProducts(bool on);

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;
};
