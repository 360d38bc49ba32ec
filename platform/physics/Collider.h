#pragma once
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

// Base of the collision shapes. Registered with the world's physics scene while
// active and enabled. Trigger colliders report contacts and are skipped by
// overlap queries.
class Collider : public Component {
    SKARVO_TYPE(Collider, Component)

public:
    bool isTrigger = false;
    Vector3 center;  // local offset of the shape

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // World-space axis-aligned box around the shape.
    virtual Bounds bounds() const = 0;
};
