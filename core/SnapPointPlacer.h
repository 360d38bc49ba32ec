#pragma once
#include <cstdint>

#include "core/ProductArrayVariable.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace StandardConfigurator {

// Authoring aid: describes a row of snap points. Read by no run-time code.
class SnapPointPlacer : public Component {
    SKARVO_TYPE(SnapPointPlacer, Component)

public:
    Vector3 offset{0, 0.1f, 0};
    Vector3 rotation;
    int32_t count = 2;
    ProductArrayReference allowedProducts;

    void Reflect(Reflector& r) override;
};

}  // namespace StandardConfigurator
