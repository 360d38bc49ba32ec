#pragma once
#include <cstdint>

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
    SKARVO_TYPE(CapsuleCollider, Collider)

public:
    float radius = 0.5f;
    float height = 2;       // end to end, caps included
    int32_t direction = 1;  // axis: 0 = x, 1 = y, 2 = z (anything else is taken as y)

    void Reflect(Reflector& r) override;
    Bounds bounds() const override;
    LocalShape localShape() const override;
};
