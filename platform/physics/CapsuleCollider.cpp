/*
 * Describes a capsule to the collider base, which scales it, replaces an invalid axis and derives
 * the world shape and bounds.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(CapsuleCollider)

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
    r.Field("height", height);
    r.Field("direction", direction);
}

Bounds CapsuleCollider::bounds() const { return WorldBounds(); }

Collider::LocalShape CapsuleCollider::localShape() const {
    return {PhysicsShape::Kind::Capsule, center, {radius, height, 0}, direction};
}
