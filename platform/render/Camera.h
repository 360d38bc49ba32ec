#pragma once
#include <cstdint>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/scene/Component.h"

class RenderTarget;

// A view into the scene. Looks along its object's forward (+z) axis. Screen
// positions are pixels from the bottom-left corner of the screen.
class Camera : public Component {
    SKARVO_TYPE(Camera, Component)

public:
    bool isMain = false;  // Camera::main() prefers a camera marked main
    bool orthographic = false;
    float fieldOfView = 60;  // vertical, degrees
    float orthographicSize = 5;  // half the view height in world units
    float nearClipPlane = 0.05f;
    float farClipPlane = 100;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0;  // drawing order among cameras, lower first
    Rect rect{0, 0, 1, 1};  // viewport in normalised screen coordinates
    Color backgroundColor{0.9f, 0.9f, 0.9f, 1};
    bool clearColor = true;  // clear colour and depth; otherwise depth only

    // Off-screen image this camera renders into instead of the screen (not
    // owned; clear it before the target goes away).
    RenderTarget* targetTexture = nullptr;

    void Reflect(Reflector& r) override;

    // Renders this camera once, now, into targetTexture (or the screen), even
    // while the camera is disabled.
    void Render();

    // The first active camera marked main, else the first active camera.
    static Camera* main();

    Rect pixelRect() const;
    // The viewport rectangle on an output of the given pixel size.
    Rect PixelRectFor(int width, int height) const;
    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;  // right-handed camera space looking down -z
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 ProjectionMatrixFor(float aspect) const;

    Ray ScreenPointToRay(Vector2 screen) const;
    // x, y in pixels; z the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // x, y in pixels; z the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Pixel size the camera renders to: targetTexture's, else this size when
    // set, else the screen's.
    void SetTargetSize(int width, int height) {
        _targetWidth = width;
        _targetHeight = height;
    }

private:
    int _targetWidth = 0, _targetHeight = 0;
};
