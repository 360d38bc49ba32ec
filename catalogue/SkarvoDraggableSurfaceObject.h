#pragma once
#include "core/DraggableSurfaceObject.h"

// The surface dragger of furniture modules: every finished move is an undo
// step, a refused drop names what is in the way, and modules standing on
// legs (or a plinth) are pushed down to the floor line plus the leg height,
// clear of their neighbours.
class SkarvoDraggableSurfaceObject : public StandardConfigurator::DraggableSurfaceObject {
    SKARVO_TYPE(SkarvoDraggableSurfaceObject, DraggableSurfaceObject)

public:
    static constexpr float kMoveSpacing = 0.01f;

    void OnPress(bool isDown) override;
    // Stands the module on its legs, if it has any, or frees it.
    void CheckGrounded();
    // Moves the module sideways to the nearest place without overlaps, if there is one.
    void MoveToValidPosition();
    // What stands where the module is now: a neighbour on its surface, else
    // a product it or what it carries touches. None when the place is free
    // or only the surface's edge is in the way.
    StandardConfigurator::Product* BlockingProduct();

private:
    bool IsFreePosition();
    bool Search(bool leftwards, Vector2& result);
};
