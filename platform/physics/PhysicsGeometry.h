#pragma once
#include "platform/physics/PhysicsShape.h"

// Exact tests between world-space shapes: separating axes for box pairs,
// closest-point distances for everything with a segment core.
class PhysicsGeometry {
public:
    // Axis-aligned box around the shape.
    static void Aabb(const PhysicsShape& s, Vector3& min, Vector3& max);

    // True when the shapes interpenetrate by more than `tolerance`; shapes that
    // merely touch (or are within float noise of touching) do not overlap.
    // Rounded shapes whose cores meet always overlap, however thin they are.
    static bool Overlap(const PhysicsShape& a, const PhysicsShape& b, float tolerance);

    // First point of the shape along the ray (unit direction) within maxDistance.
    // A ray starting inside hits at distance 0 with the normal against the ray.
    static bool Raycast(const Vector3& origin, const Vector3& direction, const PhysicsShape& s, float maxDistance,
                        float& distance, Vector3& normal);
    // Whether the ray enters the box [min, max] within maxDistance.
    static bool RayHitsAabb(const Vector3& origin, const Vector3& direction, const Vector3& min, const Vector3& max,
                            float maxDistance);

    static float PointSegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b);
    static float SegmentSegmentDistanceSq(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1);
    static float PointBoxDistanceSq(const Vector3& p, const PhysicsShape& box);
    static float SegmentBoxDistanceSq(const Vector3& p0, const Vector3& p1, const PhysicsShape& box);
    static bool BoxesOverlap(const PhysicsShape& a, const PhysicsShape& b, float tolerance);

private:
    static bool RaycastBox(const Vector3& origin, const Vector3& direction, const PhysicsShape& box, float& distance,
                           Vector3& normal);
    static bool RaycastSphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius,
                              float& distance, Vector3& normal);
    static bool RaycastCapsule(const Vector3& origin, const Vector3& direction, const PhysicsShape& capsule,
                               float& distance, Vector3& normal);
};
