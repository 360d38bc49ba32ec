/*
 * Keeps colliders in parallel arrays indexed by slot and answers ray, overlap and trigger
 * questions from cached world shapes. Add and Remove edit the slots; the next Refresh that is not
 * skipped closes holes, rebuilds stale shapes and boxes and restores the order by minimum x.
 * Queries and Step go through Refresh, then narrow the candidates by box and layer before
 * PhysicsGeometry gives the exact answer. Step collects its contacts in full before calling
 * component hooks, because those may change the set of colliders.
 */
#include "platform/physics/PhysicsScene.h"

#include <algorithm>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsGeometry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace {
// Inclusive comparisons keep boxes that merely touch as candidates and leave the verdict to the
// exact test.
bool AabbsOverlap(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1) {
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// A layer outside 0..31 has no bit and so matches no mask, not even AllLayers.
bool OnMask(const Collider* c, uint32_t layerMask) {
    return (Physics::LayerBit(c->gameObject()->layer) & layerMask) != 0;
}
}  // namespace

// The world disables (and so removes) every collider before the scene goes.
PhysicsScene::PhysicsScene() = default;
PhysicsScene::~PhysicsScene() = default;

// New slots go at the end, so slot order is registration order, which queries rely on for ties and
// results. A collider that already holds a slot is ignored. The box, shape and minX pushed here
// are placeholders that Refresh fills in, as the entry starts out not fresh.
void PhysicsScene::Add(Collider* c) {
    if (!c || c->_physicsIndex >= 0) return;
    int slot = static_cast<int>(_entries.size());
    c->_physicsIndex = slot;
    _colliders.push_back(c);
    Entry e;
    e.collider = c;
    e.transform = c->transform();
    _entries.push_back(e);
    _boxes.emplace_back();
    _shapes.emplace_back();
    _byMinX.push_back({0, slot});
    // Without this, a query in an open batch could skip Refresh and read the placeholders.
    _batchFresh = false;
}

void PhysicsScene::Remove(Collider* c) {
    if (!c) return;
    int slot = c->_physicsIndex;
    // Comparing the stored pointer makes removal from a scene that does not hold the collider a
    // no-op.
    if (slot < 0 || slot >= static_cast<int>(_entries.size()) || _entries[slot].collider != c) return;
    c->_physicsIndex = -1;
    _entries[slot].collider = nullptr;
    _colliders[slot] = nullptr;
    ++_holes;
    _batchFresh = false;
}

const std::vector<Collider*>& PhysicsScene::colliders() const {
    // The returned reference is to the live list, so a later Remove puts null into it until the
    // next compaction.
    Compact();
    return _colliders;
}

// Moves live slots down over the holes without reordering them. For A, hole, C the remap is 0, -1,
// 1 and C moves to slot 1. Slot numbers are renumbered here in _byMinX and _physicsIndex, so no
// other copy may be kept across a call.
void PhysicsScene::Compact() const {
    if (_holes == 0) return;
    std::vector<int> remap(_entries.size(), -1);
    size_t live = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (!_entries[i].collider) continue;
        remap[i] = static_cast<int>(live);
        _entries[live] = _entries[i];
        _boxes[live] = _boxes[i];
        _shapes[live] = _shapes[i];
        _colliders[live] = _colliders[i];
        _colliders[live]->_physicsIndex = static_cast<int>(live);
        ++live;
    }
    _entries.resize(live);
    _boxes.resize(live);
    _shapes.resize(live);
    _colliders.resize(live);
    size_t keep = 0;
    for (const SortKey& k : _byMinX)
        if (remap[k.slot] >= 0) _byMinX[keep++] = {k.minX, remap[k.slot]};
    _byMinX.resize(keep);
    _holes = 0;
}

// ---------------------------------------------------------------- cache

void PhysicsScene::Update(Entry& e, Box& box, PhysicsShape& shape) {
    unsigned version = e.transform->version();
    Collider::LocalShape local = e.collider->localShape();
    // Copied before the early return, so the flag is current even when the shape is not rebuilt.
    box.trigger = e.collider->isTrigger;
    if (e.fresh && version == e.version && local == e.local) return;
    e.version = version;
    e.local = local;
    shape = e.collider->worldShape();
    PhysicsGeometry::Aabb(shape, box.min, box.max);
    e.fresh = true;
}

void PhysicsScene::EndQueryBatch() {
    // Ending an inner batch leaves the caches trusted, and an end without a begin is ignored.
    if (_batchDepth > 0 && --_batchDepth == 0) _batchFresh = false;
}

void PhysicsScene::Refresh() {
    if (_batchDepth > 0 && _batchFresh) return;
    _batchFresh = _batchDepth > 0;
    // Holes must be closed first, since Update uses each entry's collider and transform without a
    // null check.
    Compact();
    for (size_t i = 0; i < _entries.size(); ++i) Update(_entries[i], _boxes[i], _shapes[i]);
    for (SortKey& k : _byMinX) k.minX = _boxes[k.slot].min.x;
    SortByMinX();
}

// Insertion sort: between steps only a few colliders move, so the order is nearly sorted already.
void PhysicsScene::SortByMinX() {
    for (size_t i = 1; i < _byMinX.size(); ++i) {
        SortKey moving = _byMinX[i];
        size_t j = i;
        while (j > 0 && _byMinX[j - 1].minX > moving.minX) {
            _byMinX[j] = _byMinX[j - 1];
            --j;
        }
        _byMinX[j] = moving;
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsScene::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers) {
    _lastCandidates = 0;
    Vector3 direction = ray.direction.normalized();
    if (!(maxDistance >= 0) || direction.sqrMagnitude() == 0) return false;
    Refresh();
    int best = -1;
    float bestDistance = maxDistance;
    Vector3 bestNormal;
    for (size_t i = 0; i < _entries.size(); ++i) {  // registration order, so ties go to the earliest
        const Box& b = _boxes[i];
        if (!hitTriggers && b.trigger) continue;
        // bestDistance shrinks with each nearer hit, so boxes beyond it are skipped without an
        // exact test.
        if (!PhysicsGeometry::RayHitsAabb(ray.origin, direction, b.min, b.max, bestDistance)) continue;
        if (!OnMask(_entries[i].collider, layerMask)) continue;
        ++_lastCandidates;
        float distance;
        Vector3 normal;
        if (!PhysicsGeometry::Raycast(ray.origin, direction, _shapes[i], bestDistance, distance, normal)) continue;
        // The exact test accepts a distance equal to its limit. That lets a first hit lie right at
        // maxDistance, but a later equal one has to be turned away here.
        if (best >= 0 && distance >= bestDistance) continue;
        best = static_cast<int>(i);
        bestDistance = distance;
        bestNormal = normal;
    }
    if (best < 0) return false;
    hit.collider = _entries[best].collider;
    hit.distance = bestDistance;
    hit.point = ray.origin + direction * bestDistance;
    hit.normal = bestNormal;
    return true;
}

std::vector<Collider*> PhysicsScene::Overlap(const PhysicsShape& shape, uint32_t layerMask) {
    _lastCandidates = 0;
    Refresh();
    Vector3 qmin, qmax;
    PhysicsGeometry::Aabb(shape, qmin, qmax);
    std::vector<int> found;
    for (const SortKey& k : _byMinX) {
        // Keys ascend, so every later box starts beyond the query as well.
        if (k.minX > qmax.x) break;
        const Box& b = _boxes[k.slot];
        if (b.trigger || !AabbsOverlap(b.min, b.max, qmin, qmax)) continue;
        if (!OnMask(_entries[k.slot].collider, layerMask)) continue;
        ++_lastCandidates;
        if (PhysicsGeometry::Overlap(shape, _shapes[k.slot], Physics::OverlapTolerance)) found.push_back(k.slot);
    }
    // Slots were found in order of minimum x; sorting them restores registration order.
    std::sort(found.begin(), found.end());
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (int slot : found) out.push_back(_entries[slot].collider);
    return out;
}

void PhysicsScene::SetLayersIgnored(int layer1, int layer2, bool ignore) {
    // Both rows change together to keep the matrix symmetric: for layers 3 and 5, row 3 changes
    // bit 5 and row 5 changes bit 3. The numbers index and shift directly, so they must be within
    // 0..31.
    if (ignore) {
        _ignoredLayers[layer1] |= 1u << layer2;
        _ignoredLayers[layer2] |= 1u << layer1;
    } else {
        _ignoredLayers[layer1] &= ~(1u << layer2);
        _ignoredLayers[layer2] &= ~(1u << layer1);
    }
}

void PhysicsScene::ResetLayerCollisionMatrix() {
    for (uint32_t& row : _ignoredLayers)
        row = 0;
}

// ---------------------------------------------------------------- trigger contacts

// The exact test of a pair whose boxes overlap.
bool PhysicsScene::Touch(int i, int j) const {
    const GameObject* ga = _entries[i].collider->gameObject();
    const GameObject* gb = _entries[j].collider->gameObject();
    // The first layer is checked before it serves as a row index; a second layer out of range has
    // no bit and fails the mask test.
    if (!Physics::LayerBit(ga->layer) || !(LayerCollisionMask(ga->layer) & Physics::LayerBit(gb->layer))) return false;
    // The shapes of one root object form one body.
    if (ga->transform()->root() == gb->transform()->root()) return false;
    return PhysicsGeometry::Overlap(_shapes[i], _shapes[j], Physics::OverlapTolerance);
}

// Tests `slot` against the still-open boxes of one list, dropping those that
// end before it starts.
void PhysicsScene::Visit(int slot, std::vector<Active>& active) {
    const Box& box = _boxes[slot];
    size_t keep = 0;
    for (size_t n = 0; n < active.size(); ++n) {
        const Active& a = active[n];
        // Boxes arrive by ascending minimum x, so one that ends before this box also ends before
        // all later ones.
        if (a.max.x < box.min.x) continue;
        if (keep != n) active[keep] = a;
        ++keep;
        ++_lastCandidates;
        if (a.min.y > box.max.y || a.max.y < box.min.y || a.min.z > box.max.z || a.max.z < box.min.z) continue;
        if (!Touch(slot, a.slot)) continue;
        // Two touching triggers are recorded both ways, so each gets its own delivery.
        if (box.trigger) _contacts.push_back({slot, a.slot});
        if (_boxes[a.slot].trigger) _contacts.push_back({a.slot, slot});
    }
    active.resize(keep);
}

// Sweep along x: only pairs with a trigger matter, so a solid box is tested
// against the open triggers only and a trigger against everything open.
void PhysicsScene::Step() {
    _lastCandidates = 0;
    Refresh();
    _contacts.clear();
    _activeTriggers.clear();
    _activeSolids.clear();
    for (const SortKey& k : _byMinX) {
        Active self{_boxes[k.slot].min, _boxes[k.slot].max, k.slot};
        // A box joins its list only after its visits, so it never meets itself and a pair is met
        // once, by the later of the two.
        Visit(k.slot, _activeTriggers);
        if (_boxes[k.slot].trigger) {
            Visit(k.slot, _activeSolids);
            _activeTriggers.push_back(self);
        } else {
            _activeSolids.push_back(self);
        }
    }
    if (_contacts.empty()) return;
    // Sorting by slot makes the delivery order follow registration instead of positions along x.
    std::sort(_contacts.begin(), _contacts.end(), [](const Contact& a, const Contact& b) {
        return a.trigger != b.trigger ? a.trigger < b.trigger : a.other < b.other;
    });
    // Hooks may disable or destroy colliders, so hold them weakly.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pairs;
    pairs.reserve(_contacts.size());
    // Slots become references before the first hook runs, since a hook that removes colliders and
    // then queries would renumber them.
    for (const Contact& c : _contacts) pairs.emplace_back(_entries[c.trigger].collider, _entries[c.other].collider);
    for (auto& [trigger, other] : pairs) Deliver(trigger.get(), other.get());
}

void PhysicsScene::Deliver(Collider* trigger, Collider* other) {
    // A hook delivered earlier in this step may have destroyed or unregistered either collider.
    if (!trigger || !other || !trigger->registered() || !other->registered()) return;
    Ref<GameObject> go(trigger->gameObject());
    Ref<Collider> otherRef(other);
    // The references and the component count are read again on each pass, because OnTriggerStay
    // may destroy either object or change the list.
    for (size_t i = 0; go && otherRef && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c->isActiveAndEnabled() && c->hasStarted()) c->OnTriggerStay(*other);
    }
}
