/*
 * Registers colliders with their world's physics scene while enabled and turns each authored local
 * shape into a world-space one. Subclasses supply localShape; worldShape applies the transform to
 * it, and WorldBounds boxes that result, so bounds and collision geometry come from the same
 * calculation.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsGeometry.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

SKARVO_DEFINE_TYPE(Collider)

namespace {
PhysicsScene* SceneOf(const Collider& c) {
    // The object's own world comes first; the current world is only the fallback. Null means there
    // is neither, and registration is then skipped.
    World* world = c.gameObject() ? c.gameObject()->world() : nullptr;
    if (!world) world = World::CurrentOrNull();
    return world ? &world->Extension<PhysicsScene>() : nullptr;
}
}  // namespace

void Collider::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("isTrigger", isTrigger);
    r.Field("center", center);
}

void Collider::OnEnable() {
    if (PhysicsScene* scene = SceneOf(*this)) scene->Add(this);
}

void Collider::OnDisable() {
    if (PhysicsScene* scene = SceneOf(*this)) scene->Remove(this);
}

PhysicsShape Collider::worldShape() const {
    const Transform* t = transform();
    LocalShape local = localShape();
    Vector3 s = t->lossyScale();
    float scale[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Vector3 c = t->TransformPoint(local.center);
    Quaternion q = t->rotation();
    switch (local.kind) {
        case PhysicsShape::Kind::Box: {
            Vector3 half{local.size.x * scale[0], local.size.y * scale[1], local.size.z * scale[2]};
            return PhysicsShape::Box(c, half * 0.5f, q);
        }
        case PhysicsShape::Kind::Sphere:
            // A sphere cannot become an ellipsoid, so the largest axis scale is used and the shape
            // still covers the stretched object.
            return PhysicsShape::Sphere(c, local.size.x * std::max({scale[0], scale[1], scale[2]}));
        default: {
            int axis = local.direction >= 0 && local.direction <= 2 ? local.direction : 1;
            // The radius follows the larger scale across the axis, the height the scale along it.
            // With radius 0.5, height 2, y axis and scale (1, 3, 2), the radius is 1 and the
            // height 6.
            float radius = std::fabs(local.size.x) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float height = std::fabs(local.size.y) * scale[axis];
            // Distance from the centre to each cap's centre: 6 * 0.5 - 1 = 2 in that example. A
            // height below the diameter gives 0, and the capsule becomes a sphere.
            float half = std::max(0.0f, height * 0.5f - radius);
            Vector3 unit;
            unit[axis] = 1;
            Vector3 offset = (q * unit) * half;
            return PhysicsShape::Capsule(c - offset, c + offset, radius);
        }
    }
}

Bounds Collider::WorldBounds() const {
    Vector3 mn, mx;
    PhysicsGeometry::Aabb(worldShape(), mn, mx);
    Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}
