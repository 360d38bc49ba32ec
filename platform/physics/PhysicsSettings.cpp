/*
 * Exposes the ignored layer pairs to reflection and, on Apply, writes them into the collision
 * matrix held by Physics.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/physics/Physics.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(PhysicsSettings)

void PhysicsSettings::LayerPair::Reflect(Reflector& r) {
    r.Field("layer1", layer1);
    r.Field("layer2", layer2);
}

void PhysicsSettings::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("ignoredLayerPairs", ignoredLayerPairs);
    r.Method("Apply", &PhysicsSettings::Apply);
}

void PhysicsSettings::Apply() {
    // Without this reset, pairs ignored earlier would stay ignored, since the loop only adds.
    Physics::ResetLayerCollisionMatrix();
    for (const LayerPair& pair : ignoredLayerPairs) Physics::IgnoreLayerCollision(pair.layer1, pair.layer2, true);
}
