#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/WorldExtension.h"

class Transform;

// The physics scene of a world: the colliders of active objects, queries and
// trigger contacts (the layer collision matrix is class-wide, see Physics).
// No dynamics.
//
// Every collider's world shape and box are cached and refreshed when its
// transform's version or its authored shape changes; the cached boxes are kept
// sorted by their minimum x, which the queries use to skip far colliders and
// the step sweeps to find candidate pairs.
class PhysicsScene : public WorldExtension {
public:
    PhysicsScene();
    ~PhysicsScene() override;

    void Add(Collider* c);
    void Remove(Collider* c);
    // Registered colliders in registration order.
    const std::vector<Collider*>& colliders() const;

    // One fixed step: delivers OnTriggerStay for every touching pair with a trigger.
    void Step() override;

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers);
    // Non-trigger colliders on the masked layers overlapping the shape, in registration order.
    std::vector<Collider*> Overlap(const PhysicsShape& shape, uint32_t layerMask);

    // Between BeginQueryBatch and EndQueryBatch, queries trust the caches that the
    // batch's first query refreshed (see Physics::QueryBatch). Nestable.
    void BeginQueryBatch() { ++_batchDepth; }
    void EndQueryBatch();

    // This world's layer collision matrix (Physics checks the layer numbers):
    // bit L of `layer`'s mask set when the two collide.
    void SetLayersIgnored(int layer1, int layer2, bool ignore);
    uint32_t LayerCollisionMask(int layer) const { return ~_ignoredLayers[layer]; }
    void ResetLayerCollisionMatrix();

    // What the broad phase left for the last query (colliders) or step (pairs); for tests and benchmarks.
    int lastCandidates() const { return _lastCandidates; }

private:
    // What a slot's cache was built from (checked by every query, so kept small).
    struct Entry {
        Collider* collider = nullptr;  // null once removed, until the next compaction
        Transform* transform = nullptr;
        unsigned version = 0;
        bool fresh = false;
        Collider::LocalShape local;
    };
    // Hot data of a slot, read by every broad-phase test.
    struct Box {
        Vector3 min, max;
        bool trigger = false;
    };
    struct SortKey {
        float minX;
        int slot;
    };
    struct Active {  // an open box of the sweep, copied for a tight inner loop
        Vector3 min, max;
        int slot;
    };
    struct Contact {
        int trigger;  // slots, which are in registration order
        int other;
    };

    void Compact() const;
    void Refresh();
    void Update(Entry& e, Box& box, PhysicsShape& shape);
    void SortByMinX();
    void Visit(int slot, std::vector<Active>& active);
    bool Touch(int i, int j) const;
    static void Deliver(Collider* trigger, Collider* other);

    // Slots in registration order; removal leaves a hole that the next
    // compaction closes, so tearing down a big scene stays linear.
    mutable std::vector<Collider*> _colliders;
    mutable std::vector<Entry> _entries;
    mutable std::vector<Box> _boxes;
    mutable std::vector<PhysicsShape> _shapes;
    mutable std::vector<SortKey> _byMinX;
    mutable int _holes = 0;

    std::vector<Active> _activeTriggers, _activeSolids;  // scratch for the step
    std::vector<Contact> _contacts;                      // scratch for the step
    int _lastCandidates = 0;
    int _batchDepth = 0;
    uint32_t _ignoredLayers[32] = {};  // bit j of row i: layers i and j do not collide
    bool _batchFresh = false;  // the caches were refreshed inside the open batch
};
