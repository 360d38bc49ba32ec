#pragma once
#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
    SKARVO_TYPE(SphereCollider, Collider)

public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale

    void Reflect(Reflector& r) override;
    Bounds bounds() const override;
    LocalShape localShape() const override;
};
