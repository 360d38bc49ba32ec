/*
 * Gives the collider base a box's size as its local shape and leaves world placement and bounds to
 * the base.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(BoxCollider)

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("size", size);
}

Bounds BoxCollider::bounds() const { return WorldBounds(); }

Collider::LocalShape BoxCollider::localShape() const { return {PhysicsShape::Kind::Box, center, size, 1}; }
