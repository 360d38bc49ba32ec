#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Asset.h"

class Reflector;

// Authored layer collision matrix: the layer pairs that do not collide.
// Every other pair collides.
class PhysicsSettings : public Asset {
    SKARVO_TYPE(PhysicsSettings, Asset)

public:
    struct LayerPair {
        int32_t layer1 = 0;
        int32_t layer2 = 0;
        void Reflect(Reflector& r);
    };

    std::vector<LayerPair> ignoredLayerPairs;

    void Reflect(Reflector& r) override;
    // Replaces the whole matrix by these settings.
    void Apply();
};
