#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

class Collider;
class World;

// Queries against the current world's physics scene. Layer masks have bit L
// set for layer L.
class Physics {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    // Overlaps (queries and trigger contacts) need an interpenetration deeper
    // than this, in metres: faces that merely touch, as neighbouring modules
    // do, never count, whatever the rounding of their positions.
    static constexpr float OverlapTolerance = 1e-4f;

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

    // Scope for a run of queries with nothing moved, resized or registered in
    // between (a search testing many candidate places): the broad phase is
    // brought up to date once, by the first query, instead of by every query.
    class QueryBatch {
    public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        World* _world;
    };

    // The current world's layer collision matrix (symmetric; every pair
    // collides by default; with no world every pair collides and changes are dropped).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void ResetLayerCollisionMatrix();
    // Bit L set when `layer` collides with layer L (0 for a layer outside 0..31).
    static uint32_t GetLayerCollisionMask(int layer);
    // Bit of a game object's layer in a mask (0 outside 0..31).
    static uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
};
