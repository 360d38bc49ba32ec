#pragma once
#include "platform/ar/ArFrame.h"
#include "platform/ar/CameraIntrinsics.h"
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
    // Sets the camera's field of view and places the quad so the picture's
    // pixels lie where the lens `k` saw them, for any aspect of the view.
    void Fit(Camera& camera, const CameraIntrinsics& k);
    Texture2D* texture() const { return _texture; }

    void Awake() override;
    void OnDestroy() override;

private:
    Texture2D* _texture = nullptr;
    Material* _material = nullptr;
};
