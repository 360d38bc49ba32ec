/*
 * Draws one object tree by itself into an off-screen image and hands back the pixels. Collect
 * flattens the tree into draw items and one box around them, and the camera is placed from that
 * box, so the framing follows the object's size and place. One frame then goes through the backend
 * that Graphics holds, and the pixels are checked for content before Render reports success.
 */
#include "platform/render/ObjectPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderStats.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderView.h"
#include "platform/render/SceneLighting.h"
#include "platform/scene/GameObject.h"

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Every drawable renderer of the tree, with the box around them.
bool Collect(const GameObject& root, DrawList& list, Bounds& box) {
    bool any = false;
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
        if (!r->enabled()) continue;
        const Mesh* mesh = r->mesh();
        if (!mesh || mesh->triangles.empty()) continue;
        DrawList::Item item;
        item.mesh = mesh;
        item.material = r->drawnMaterial();
        if (!item.material) item.material = &DrawListBuilder::DefaultMaterial();
        item.localToWorld = r->transform()->localToWorldMatrix();
        item.bounds = r->bounds();
        item.castShadows = false;
        // The first box is taken as it is, so whatever a default Bounds covers stays out of the
        // union.
        if (any)
            box.Encapsulate(item.bounds);
        else
            box = item.bounds;
        any = true;
        (item.material->isTransparent() ? list.transparent : list.opaque).push_back(item);
    }
    return any;
}

// Directions say where light goes: the key heads to -x, -y and -z, so it comes from above on the
// +x, +z side. Both lights keep LightInfo's default of no shadows.
SceneLighting StudioLighting() {
    SceneLighting l;
    SceneLighting::LightInfo key;
    key.direction = Vector3(-0.45f, -0.75f, -0.5f).normalized();
    key.color = Color(1.5f, 1.46f, 1.4f, 1);
    l.lights.push_back(key);
    SceneLighting::LightInfo fill;
    fill.direction = Vector3(0.6f, -0.2f, -0.4f).normalized();
    fill.color = Color(0.3f, 0.31f, 0.33f, 1);
    l.lights.push_back(fill);
    l.ambientSky = Color(0.42f, 0.44f, 0.47f, 1);
    l.ambientEquator = Color(0.34f, 0.34f, 0.33f, 1);
    l.ambientGround = Color(0.22f, 0.21f, 0.2f, 1);
    l.ambientOcclusion = 0;
    return l;
}
}  // namespace

bool ObjectPicture::Render(const GameObject& root, const Options& o, std::vector<uint8_t>& rgba) {
    if (o.width <= 0 || o.height <= 0) return false;
    DrawList list;
    Bounds box;
    if (!Collect(root, list, box)) return false;

    // The eye sits on a sphere around the box, far enough that the sphere fits the narrower angle.
    const Quaternion turn = Quaternion::Euler(-o.pitch, o.yaw, 0);
    const Vector3 toEye = turn * Vector3::forward();
    const float aspect = static_cast<float>(o.width) / o.height;
    const float halfY = o.fieldOfView * 0.5f * kDegToRad;
    // At aspect 2 and a 25 degree view, halfY is 12.5 and halfX about 23.9 degrees; a picture
    // taller than wide makes halfX the smaller one.
    const float halfX = std::atan(std::tan(halfY) * aspect);
    const float radius = std::max(box.extents.magnitude(), 0.01f);
    // The view's edge touches the sphere as a tangent, hence the sine: at 12.5 degrees the eye is
    // about 4.6 radii away before the margin factor.
    const float fit = radius / std::sin(std::min(halfX, halfY)) * (1 - o.margin * 0.5f);
    const Vector3 eye = box.center + toEye * fit;
    // Distances need the final eye position, so they are filled in after the fit and before Sort.
    for (auto* items : {&list.opaque, &list.transparent})
        for (DrawList::Item& item : *items)
            item.distance = (item.bounds.center - eye).magnitude();
    list.sceneBounds = box;
    list.hasSceneBounds = true;
    list.Sort();

    RenderView view;
    const Quaternion look = Quaternion::LookRotation(-toEye, Vector3::up());
    // LookRotation points the eye's own +z at the object, while RenderView wants right-handed
    // camera space looking down -z; the scale flips z after the inverse.
    view.view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, look, Vector3::one()).inverse();
    // The clip range hugs the sphere with half a radius to spare on both sides; the floor keeps
    // the near plane positive at wide angles.
    view.nearClip = std::max(0.01f, fit - radius * 1.5f);
    view.farClip = fit + radius * 1.5f;
    view.projection = Matrix4x4::Perspective(o.fieldOfView, aspect, view.nearClip, view.farClip);
    view.position = eye;
    view.forward = -toEye;
    view.viewport = Rect(0, 0, static_cast<float>(o.width), static_cast<float>(o.height));
    view.background = o.background;

    RenderTarget target(o.width, o.height);
    RenderStats stats;
    RenderBackend& backend = Graphics::backend();
    backend.BeginFrame(&target, o.width, o.height);
    backend.DrawView(view, list, Lighting(), stats);
    backend.EndFrame();
    if (!target.ReadPixels(rgba) || rgba.size() < 4) return false;
    // A backend that draws nothing (the null one) leaves only the background.
    for (size_t i = 4; i < rgba.size(); i += 4)
        if (std::abs(rgba[i] - rgba[0]) + std::abs(rgba[i + 1] - rgba[1]) + std::abs(rgba[i + 2] - rgba[2]) > 6)
            return true;
    // Pixels are compared with the bottom-left one, not with the background option. A summed RGB
    // difference of 6 or less counts as the same, so (230, 230, 227) against (228, 228, 225) is
    // still empty. The pixels stay in rgba even then.
    return false;
}

SceneLighting ObjectPicture::Lighting() {
    return StudioLighting();
}
