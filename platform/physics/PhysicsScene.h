#pragma once
#include <vector>

class Collider;

// The physics scene of a world: the colliders of active objects, the layer
// collision matrix, queries and trigger contacts. No dynamics.
class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();

    void Add(Collider* c);
    void Remove(Collider* c);
    const std::vector<Collider*>& colliders() const { return _colliders; }

    // One fixed step: delivers OnTriggerStay for every touching pair with a trigger.
    void Step();

private:
    std::vector<Collider*> _colliders;
};
