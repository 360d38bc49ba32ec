/*
 * Implements a rectangle in space, with conversions between world points and its own 2D frame and
 * a ray test built on them. The ray test meets the endless plane first, then reports both the raw
 * point and the point clamped to the rectangle. GetBestMatch uses the gap between the two to rank
 * surfaces that the ray misses.
 */
#include "core/Surface.h"

#include <cmath>

#include "core/Product.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(SurfaceType)
SKARVO_DEFINE_TYPE(Surface)

void Surface::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("size", size);
    r.Field("surfaceType", surfaceType);
}

void Surface::Awake() { product = gameObject()->GetComponentInParent<Product>(); }

void Surface::Start() {
    if (!surfaceType) Log::Warning("SurfaceType not set", this);
}

Plane Surface::ToPlane() const { return Plane(transform()->forward(), transform()->position()); }

Rect Surface::ToRect() const {
    Vector2 e = extents();
    // A size of 4 by 2 gives a rectangle from (-2, -1) to (2, 1).
    return {-e.x, -e.y, size.x, size.y};
}

bool Surface::CollidesWithAnything(const Rect& rect) const {
    for (auto& c : objects)
        if (c && c->rect().Overlaps(rect)) return true;
    return false;
}

// Removes the position before the rotation, the reverse of LocalToWorld. Local z is dropped, so a
// point off the plane maps to its foot on the plane.
Vector2 Surface::WorldToLocal(const Vector3& world) const {
    Vector3 local = Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
    return {local.x, local.y};
}

Vector3 Surface::LocalToWorld(Vector2 local) const {
    return transform()->rotation() * Vector3(local.x, local.y, 0) + transform()->position();
}

bool Surface::Raycast(const Ray& ray, SurfaceHit& hit) const {
    hit = SurfaceHit{};
    float enter = 0;
    if (!ToPlane().Raycast(ray, enter)) return false;
    Vector2 e = extents();
    hit.enter = enter;
    hit.pointUnclamped = WorldToLocal(ray.GetPoint(enter));
    hit.pointClamped = {Mathf::Clamp(hit.pointUnclamped.x, -e.x, e.x), Mathf::Clamp(hit.pointUnclamped.y, -e.y, e.y)};
    hit.inBounds = hit.pointUnclamped.x >= -e.x && hit.pointUnclamped.x <= e.x && hit.pointUnclamped.y >= -e.y &&
                   hit.pointUnclamped.y <= e.y;
    return true;
}

// A surface hit within its bounds beats one that is missed, even if it is farther along the ray.
// Returns nullptr when the ray meets no candidate's plane; on a tie the earlier candidate stays.
Surface* SurfaceExtensions::GetBestMatch(const std::vector<Surface*>& surfaces, const Ray& ray) {
    Surface* best = nullptr;
    bool bestInBounds = false;
    float bestScore = Mathf::Infinity;  // enter when in bounds, distance outside otherwise
    for (Surface* s : surfaces) {
        SurfaceHit hit;
        if (!s || !s->Raycast(ray, hit)) continue;
        if (hit.inBounds) {
            // The first hit in bounds replaces a missed surface whatever its score, because the
            // two scores measure different things.
            if (!bestInBounds || hit.enter < bestScore) {
                best = s;
                bestInBounds = true;
                bestScore = hit.enter;
            }
        } else if (!bestInBounds) {
            float outside = Vector2::Distance(hit.pointClamped, hit.pointUnclamped);
            if (!best || outside < bestScore) {
                best = s;
                bestScore = outside;
            }
        }
    }
    return best;
}

}  // namespace StandardConfigurator
