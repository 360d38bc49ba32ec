/*
 * Static entry points that forward physics queries and layer settings to the physics scene of the
 * current world. The scene is looked up again on every call, so nothing here is kept across a
 * change of world. Without a world, queries find nothing and changes to the layer settings are
 * dropped.
 */
#include "platform/physics/Physics.h"

#include <string>

#include "platform/physics/PhysicsScene.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
// Layers index the bits of a 32-bit mask, hence 0 to 31.
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

PhysicsScene* CurrentScene() {
    World* world = World::CurrentOrNull();
    return world ? &world->Extension<PhysicsScene>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers) {
    // Cleared first, so a miss or an absent world never leaves the caller with an older hit.
    hit = RaycastHit{};
    PhysicsScene* scene = CurrentScene();
    return scene && scene->Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, uint32_t layerMask) {
    PhysicsScene* scene = CurrentScene();
    if (!scene) return {};
    // The box takes half extents, whereas BoxCollider's size is the full edge length.
    return scene->Overlap(PhysicsShape::Box(center, halfExtents, orientation), layerMask);
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                               uint32_t layerMask) {
    PhysicsScene* scene = CurrentScene();
    if (!scene) return {};
    return scene->Overlap(PhysicsShape::Capsule(point0, point1, radius), layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask) {
    PhysicsScene* scene = CurrentScene();
    if (!scene) return {};
    return scene->Overlap(PhysicsShape::Sphere(center, radius), layerMask);
}

// Remembers the world so that the destructor ends the batch on the same scene that began it.
Physics::QueryBatch::QueryBatch() : _world(World::CurrentOrNull()) {
    if (_world) _world->Extension<PhysicsScene>().BeginQueryBatch();
}

Physics::QueryBatch::~QueryBatch() {
    // The world the batch began in; a batch never outlives its world.
    if (_world && _world == World::CurrentOrNull()) _world->Extension<PhysicsScene>().EndQueryBatch();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31, got " + std::to_string(layer1) +
                   " and " + std::to_string(layer2));
        return;
    }
    if (PhysicsScene* scene = CurrentScene()) scene->SetLayersIgnored(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Without this check an invalid layer1 would read as ignored, because its mask comes back as
    // 0.
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    // The mask holds the layers that do collide, so a missing bit means the pair is ignored.
    return (GetLayerCollisionMask(layer1) & LayerBit(layer2)) == 0;
}

void Physics::ResetLayerCollisionMatrix() {
    if (PhysicsScene* scene = CurrentScene()) scene->ResetLayerCollisionMatrix();
}

uint32_t Physics::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer)) return 0u;
    PhysicsScene* scene = CurrentScene();
    // With no world every bit is set, meaning that no pair is ignored; an invalid layer gives 0
    // instead.
    return scene ? scene->LayerCollisionMask(layer) : ~0u;
}
