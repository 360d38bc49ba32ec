/*
 * Builds boxes, spheres and capsules in the common form the geometry tests read, with unit axes
 * and non-negative sizes.
 */
#include "platform/physics/PhysicsShape.h"

#include <cmath>

PhysicsShape PhysicsShape::Box(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    PhysicsShape s;
    s.kind = Kind::Box;
    s.center = center;
    // Normalising keeps the axes at length 1, so halfExtents alone carries the size.
    Quaternion q = rotation.normalized();
    s.axes[0] = q * Vector3::right();
    s.axes[1] = q * Vector3::up();
    s.axes[2] = q * Vector3::forward();
    // Negative extents, as from a mirrored scale, are folded back: -2 becomes 2.
    s.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    s.point0 = s.point1 = center;
    return s;
}

PhysicsShape PhysicsShape::Sphere(const Vector3& center, float radius) {
    PhysicsShape s;
    s.kind = Kind::Sphere;
    s.center = s.point0 = s.point1 = center;
    s.radius = std::fabs(radius);
    return s;
}

PhysicsShape PhysicsShape::Capsule(const Vector3& point0, const Vector3& point1, float radius) {
    PhysicsShape s;
    s.kind = Kind::Capsule;
    s.center = (point0 + point1) * 0.5f;
    s.point0 = point0;
    s.point1 = point1;
    s.radius = std::fabs(radius);
    return s;
}
