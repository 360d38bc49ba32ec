#pragma once
#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// A collision shape in world space. Spheres and capsules are both "rounded
// segments" (a sphere's segment has zero length), so the geometry only needs
// two families: oriented boxes and rounded segments.
struct PhysicsShape {
    enum class Kind : int32_t { Box, Sphere, Capsule };

    Kind kind = Kind::Sphere;
    Vector3 center;
    // Box: unit axes (the box's local x, y, z in world space) and half extents.
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 halfExtents;
    // Sphere and capsule: the core segment (equal ends for a sphere) and radius.
    Vector3 point0, point1;
    float radius = 0;

    bool isBox() const { return kind == Kind::Box; }

    static PhysicsShape Box(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation);
    static PhysicsShape Sphere(const Vector3& center, float radius);
    static PhysicsShape Capsule(const Vector3& point0, const Vector3& point1, float radius);
};
