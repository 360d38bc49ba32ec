#pragma once
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

// Scene-wide lighting: a sky / horizon / ground ambient gradient that also
// stands in for reflections, exposure, and the soft darkening of corners.
// The first enabled one in the scene applies; without one, neutral defaults.
class RenderSettings : public Component {
    SKARVO_TYPE(RenderSettings, Component)

public:
    Color ambientSkyColor{0.78f, 0.8f, 0.84f, 1};  // display (sRGB) values
    Color ambientEquatorColor{0.72f, 0.71f, 0.69f, 1};
    Color ambientGroundColor{0.58f, 0.55f, 0.5f, 1};
    float ambientIntensity = 1;
    float reflectionIntensity = 1;
    float exposure = 1;
    float ambientOcclusion = 1;  // 0 turns the corner darkening off

    void Reflect(Reflector& r) override;
};
