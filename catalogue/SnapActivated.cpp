/*
 * Switches its own object on or off from the occupancy of a list of snap points. Start subscribes
 * to each point and evaluates once for the initial state; later changes arrive through the
 * listeners, which stay registered until OnDestroy.
 */
#include "catalogue/SnapActivated.h"

#include "core/SnapPoint.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

using StandardConfigurator::SnapPoint;

SKARVO_DEFINE_TYPE(SnapActivated)

void SnapActivated::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("inverse", inverse);
    r.Field("points", points);
}

void SnapActivated::Start() {
    // The listener holds a Ref, not `this`, so a call after this component is gone does nothing.
    Ref<SnapActivated> self(this);
    for (auto& ref : points)
        if (SnapPoint* p = ref.get())
            _subscriptions.emplace_back(ref, p->onOccupierChanged.AddListener([self] {
                if (SnapActivated* s = self.get()) s->Evaluate();
            }));
    Evaluate();
}

void SnapActivated::OnDestroy() {
    for (auto& [point, id] : _subscriptions)
        if (SnapPoint* p = point.get()) p->onOccupierChanged.RemoveListener(id);
    _subscriptions.clear();
}

// A missing point counts as empty. With no points at all the object is hidden, or shown if
// `inverse` is set.
void SnapActivated::Evaluate() {
    bool any = false, all = true;
    for (auto& ref : points) {
        SnapPoint* p = ref.get();
        bool occupied = p && p->occupied();
        any = any || occupied;
        all = all && !occupied;
    }
    gameObject()->SetActive(inverse ? all : any);
}
