#pragma once
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
    SKARVO_TYPE(BoxCollider, Collider)

public:
    Vector3 size{1, 1, 1};  // local size, scaled by the object's scale

    void Reflect(Reflector& r) override;
    Bounds bounds() const override;
    LocalShape localShape() const override;
};
