#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

class Collider;

// Queries against the current world's physics scene. Layer masks have bit L
// set for layer L.
class Physics {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;

    // Nearest hit along the ray within maxDistance on the masked layers; triggers are hit too.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = AllLayers, bool hitTriggers = true);
    // Non-trigger colliders overlapping an oriented box (centre, half extents, orientation).
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation, uint32_t layerMask = AllLayers);
    // Non-trigger colliders overlapping the capsule between two points.
    static std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                                 uint32_t layerMask = AllLayers);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers);

    // The layer collision matrix (symmetric; every pair collides by default).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void ResetLayerCollisionMatrix();
};
