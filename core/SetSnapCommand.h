#pragma once
#include "core/Command.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class DraggableSnap;
class SnapPoint;

// A snap module moved from one point to another.
class SetSnapCommand : public Command {
public:
    SetSnapCommand(DraggableSnap* snap, SnapPoint* from, SnapPoint* to);

    Ref<DraggableSnap> snap;
    Ref<SnapPoint> from;
    Ref<SnapPoint> to;

    void Undo() override;
    void Redo() override;
};

}  // namespace StandardConfigurator
