/*
 * Puts a snap module back on its old point or on its new one; once the module is gone, both
 * directions do nothing.
 */
#include "core/SetSnapCommand.h"

#include "core/DraggableSnap.h"
#include "core/SnapPoint.h"

namespace StandardConfigurator {

SetSnapCommand::SetSnapCommand(DraggableSnap* snap, SnapPoint* from, SnapPoint* to) : snap(snap), from(from), to(to) {}

void SetSnapCommand::Undo() {
    if (DraggableSnap* s = snap.get()) s->SetPoint(from.get());
}

void SetSnapCommand::Redo() {
    if (DraggableSnap* s = snap.get()) s->SetPoint(to.get());
}

}  // namespace StandardConfigurator
