#pragma once
#include <cstdint>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"

enum class LightType : int32_t { Directional = 0, Point = 1, Spot = 2 };

// A light source. Directional lights shine along their object's forward (+z)
// axis; point and spot lights fall off to zero at `range`. Only directional
// lights cast shadows (the first one with `shadows` set).
class Light : public Component {
    SKARVO_TYPE(Light, Component)

public:
    LightType lightType = LightType::Directional;  // not "type": content files use that key for the component
    Color color{1, 1, 1, 1};  // display (sRGB) value
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // full cone angle in degrees
    bool shadows = false;
    float shadowStrength = 1;   // 0 no darkening .. 1 full
    float shadowSoftness = 1.5f;  // filter radius in shadow-map texels

    void Reflect(Reflector& r) override;
};
