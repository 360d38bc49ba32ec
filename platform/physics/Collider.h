#pragma once
#include <cstdint>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/scene/Component.h"

// Base of the collision shapes. Registered with the world's physics scene while
// active and enabled. Trigger colliders report contacts and are skipped by
// overlap queries.
class Collider : public Component {
    SKARVO_TYPE(Collider, Component)

public:
    bool isTrigger = false;
    Vector3 center;  // local offset of the shape

    // The authored shape before the object's transform: what the physics scene
    // compares to see whether a cached world shape is stale.
    struct LocalShape {
        PhysicsShape::Kind kind = PhysicsShape::Kind::Box;
        Vector3 center;
        Vector3 size;           // box: size; sphere: (radius, 0, 0); capsule: (radius, height, 0)
        int32_t direction = 1;  // capsule axis
        bool operator==(const LocalShape&) const = default;
    };

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // World-space axis-aligned box around the shape.
    virtual Bounds bounds() const = 0;
    virtual LocalShape localShape() const = 0;
    // The shape placed by the object's transform (scale taken as absolute values).
    PhysicsShape worldShape() const;
    // Registered with a physics scene (active and enabled in the scene).
    bool registered() const { return _physicsIndex >= 0; }

protected:
    Bounds WorldBounds() const;

private:
    friend class PhysicsScene;
    int _physicsIndex = -1;  // slot in the physics scene's registration list
};
