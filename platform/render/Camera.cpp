/*
 * Derives a camera's viewport and matrices from its fields and its object's transform, and
 * converts between screen pixels and world positions. The pixel math starts at pixelRect, which
 * settles the output size; aspect follows from it, then projectionMatrix, which the conversions
 * combine with worldToCameraMatrix. Nothing is cached, so a result holds only until a field, the
 * transform or the output size changes.
 */
#include "platform/render/Camera.h"

#include "platform/render/Graphics.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(Camera)

void Camera::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("isMain", isMain);
    r.Field("orthographic", orthographic);
    r.Field("fieldOfView", fieldOfView);
    r.Field("orthographicSize", orthographicSize);
    r.Field("nearClipPlane", nearClipPlane);
    r.Field("farClipPlane", farClipPlane);
    r.Field("cullingMask", cullingMask);
    r.Field("depth", depth);
    r.Field("rect", rect);
    r.Field("backgroundColor", backgroundColor);
    r.Field("clearColor", clearColor);
}

// Null when there is no world or it holds no camera, so callers must check.
Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : world->FindObjectsOfType<Camera>()) {
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::Render() { Graphics::RenderCamera(*this); }

Rect Camera::pixelRect() const {
    if (targetTexture) return PixelRectFor(targetTexture->width(), targetTexture->height());
    // Width and height fall back to the screen separately, each when it is zero or less.
    int w = _targetWidth > 0 ? _targetWidth : Screen::width();
    int h = _targetHeight > 0 ? _targetHeight : Screen::height();
    return PixelRectFor(w, h);
}

Rect Camera::PixelRectFor(int width, int height) const {
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // A rect of {0.5, 0, 0.5, 1} on an 800 x 600 output gives {400, 0, 400, 600}.
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Unit scale keeps a scaled object from stretching the view.
    Matrix4x4 camToWorld = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
    // The flip turns forward from +z to -z: a point 5 units ahead ends at z = -5, as the
    // projection expects.
    return Matrix4x4::Scale({1, 1, -1}) * camToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const { return ProjectionMatrixFor(aspect()); }

Matrix4x4 Camera::ProjectionMatrixFor(float aspectRatio) const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspectRatio;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspectRatio, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    Rect p = pixelRect();
    // Maps pixels to -1..1: pixel 600 of an 800 wide viewport starting at 0 gives 0.5. An empty
    // viewport uses its centre instead of dividing by zero.
    float nx = p.width > 0 ? (screen.x - p.x) / p.width * 2 - 1 : 0;
    float ny = p.height > 0 ? (screen.y - p.y) / p.height * 2 - 1 : 0;
    Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
    // Unprojecting both clip depths serves perspective and orthographic alike; the ray starts on
    // the near plane, not at the camera.
    Vector3 nearPoint = inv.MultiplyPoint({nx, ny, -1});
    Vector3 farPoint = inv.MultiplyPoint({nx, ny, 1});
    return Ray(nearPoint, farPoint - nearPoint);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Rect p = pixelRect();
    Vector4 clip = (projectionMatrix() * worldToCameraMatrix()) * Vector4(world.x, world.y, world.z, 1);
    // Under perspective, w is zero level with the camera and negative behind it, where x and y
    // come out mirrored; test the returned z before using them.
    float w = clip.w != 0 ? clip.w : 1e-12f;
    float depthAlong = Vector3::Dot(world - transform()->position(), transform()->forward());
    return {p.x + (clip.x / w + 1) * 0.5f * p.width, p.y + (clip.y / w + 1) * 0.5f * p.height, depthAlong};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Ray ray = ScreenPointToRay({screen.x, screen.y});
    // Walk the ray until the point lies `screen.z` in front of the camera.
    float along = Vector3::Dot(ray.direction, transform()->forward());
    // The ray begins at the near plane, so that depth is already covered: for z = 10, near 0.05
    // and a unit direction straight ahead, t is 9.95.
    float start = Vector3::Dot(ray.origin - transform()->position(), transform()->forward());
    float t = along != 0 ? (screen.z - start) / along : 0;
    return ray.GetPoint(t);
}
