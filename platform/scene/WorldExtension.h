#pragma once

// State that a layer above the scene keeps per world (the physics scene):
// created on first use through World::Extension<T>(), stepped with every
// fixed physics step after the components' physics-step hooks, and destroyed
// with the world after its objects.
class WorldExtension {
public:
    virtual ~WorldExtension() = default;
    virtual void Step() {}
};
