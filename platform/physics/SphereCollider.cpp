/*
 * Adds a radius to the base collider and packs it with the centre into the local shape.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(SphereCollider)

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
}

Bounds SphereCollider::bounds() const { return WorldBounds(); }

Collider::LocalShape SphereCollider::localShape() const {
    // y and z stay zero, as a sphere has one size.
    return {PhysicsShape::Kind::Sphere, center, {radius, 0, 0}, 1};
}
