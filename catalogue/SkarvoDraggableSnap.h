#pragma once
#include "catalogue/Signal.h"
#include "core/DraggableSnap.h"

// The snap dragger of furniture: every finished move is an undo step, a
// refused drop names the product in the way, a product locked to its parent
// only moves among that parent's points, and a `locked` product hands the
// drag to the product it hangs on.
class SkarvoDraggableSnap : public StandardConfigurator::DraggableSnap {
    SKARVO_TYPE(SkarvoDraggableSnap, DraggableSnap)

public:
    bool locked = false;

    static inline Signal<SkarvoDraggableSnap*> onDragStart;
    // With the current point at the start, the hovered one while dragging, none at the end.
    static inline Signal<SkarvoDraggableSnap*, StandardConfigurator::SnapPoint*> onDrag;
    static inline Signal<SkarvoDraggableSnap*> onDragEnd;

    // The point the product was on when the drag began (none for a new product).
    StandardConfigurator::SnapPoint* startPoint() const { return _startPoint.get(); }

    void Reflect(Reflector& r) override;
    void OnDragStart() override;
    void OnDrag() override;
    void OnDragEnd() override;

    static void ShowBlockedByMessage(StandardConfigurator::Product* blockedBy);
    // What the blocked-position message calls a product.
    static std::string DisplayName(StandardConfigurator::Product* product);

private:
    bool OnLockedDrag();
    void DragAmongParentPoints();
    void DestroyWithCarried();
    void RecordPlacement(StandardConfigurator::SnapPoint* from, StandardConfigurator::SnapPoint* to);

    Ref<StandardConfigurator::SnapPoint> _startPoint;
};
