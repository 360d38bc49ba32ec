#pragma once
#include "core/Command.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class SurfaceCollider;

// A surface product moved on its surface. Positions only: the collider stays
// on whatever surface it is on.
class SurfaceObjectMoveCommand : public Command {
public:
    SurfaceObjectMoveCommand(SurfaceCollider* col, Vector2 from, Vector2 to);

    Ref<SurfaceCollider> col;
    Vector2 from;
    Vector2 to;

    void Undo() override;
    void Redo() override;
};

}  // namespace StandardConfigurator
