/*
 * Undoes and redoes a move by giving the collider one of two stored positions, and does nothing
 * when its reference reads null.
 */
#include "core/SurfaceObjectMoveCommand.h"

#include "core/SurfaceCollider.h"

namespace StandardConfigurator {

SurfaceObjectMoveCommand::SurfaceObjectMoveCommand(SurfaceCollider* col, Vector2 from, Vector2 to)
    : col(col), from(from), to(to) {}

void SurfaceObjectMoveCommand::Undo() {
    if (SurfaceCollider* c = col.get()) c->SetPosition(from);
}

void SurfaceObjectMoveCommand::Redo() {
    if (SurfaceCollider* c = col.get()) c->SetPosition(to);
}

}  // namespace StandardConfigurator
