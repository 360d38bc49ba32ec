#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

// The lights and ambient settings of a frame, gathered once for all cameras.
struct SceneLighting {
    enum class Type { Directional = 0, Point = 1, Spot = 2 };
    struct LightInfo {
        Type type = Type::Directional;
        Vector3 position;
        Vector3 direction{0, -1, 0};  // where the light shines to
        Color color{1, 1, 1, 1};       // linear, intensity applied
        float range = 10;
        float spotAngle = 30;  // full cone, degrees
        bool shadows = false;
        float shadowStrength = 1;
        float shadowSoftness = 1;  // filter radius in shadow-map texels
    };

    std::vector<LightInfo> lights;  // the shadowed directional light first
    Color ambientSky{0.55f, 0.58f, 0.62f, 1};   // linear
    Color ambientEquator{0.45f, 0.44f, 0.42f, 1};
    Color ambientGround{0.3f, 0.27f, 0.24f, 1};
    float reflectionIntensity = 1;
    float exposure = 1;
    float ambientOcclusion = 1;  // strength of the corner darkening near floors and walls
};
