#pragma once
#include "platform/ar/ArFrame.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Camera;
class Material;
class Texture2D;

// The camera image behind everything the AR camera draws: an unlit quad
// filling the camera's view just inside its far plane, textured with the
// latest frame.
class VideoBackground : public Component {
    SKARVO_TYPE(VideoBackground, Component)

public:
    // Copies the frame's colour (or grey) pixels into the texture.
    void Upload(const ArFrame& frame);
    // Fits the quad to the camera's view at the frame's aspect.
    void Fit(const Camera& camera);
    Texture2D* texture() const { return _texture; }

    void Awake() override;
    void OnDestroy() override;

private:
    Texture2D* _texture = nullptr;
    Material* _material = nullptr;
    float _frameAspect = 16.0f / 9.0f;
};
