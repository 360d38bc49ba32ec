/*
 * Moves its own object between two local positions according to the occupancy of its snap points.
 * Start subscribes and places the object once, each occupier change places it again, and OnDestroy
 * removes the listeners.
 */
#include "catalogue/SnapActivatedOffset.h"

#include "core/SnapPoint.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

using StandardConfigurator::SnapPoint;

SKARVO_DEFINE_TYPE(SnapActivatedOffset)

void SnapActivatedOffset::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("inactive", inactive);
    r.Field("active", active);
    r.Field("points", points);
}

void SnapActivatedOffset::Start() {
    Ref<SnapActivatedOffset> self(this);
    for (auto& ref : points)
        if (SnapPoint* p = ref.get())
            _subscriptions.emplace_back(ref, p->onOccupierChanged.AddListener([self] {
                if (SnapActivatedOffset* s = self.get()) s->Evaluate();
            }));
    Evaluate();
}

void SnapActivatedOffset::OnDestroy() {
    for (auto& [point, id] : _subscriptions)
        if (SnapPoint* p = point.get()) p->onOccupierChanged.RemoveListener(id);
    _subscriptions.clear();
}

// One occupied point is enough for `active`; missing points count as empty, so an empty list gives
// `inactive`. Positions are relative to the parent.
void SnapActivatedOffset::Evaluate() {
    bool any = false;
    for (auto& ref : points)
        if (SnapPoint* p = ref.get(); p && p->occupied()) any = true;
    transform()->SetLocalPosition(any ? active : inactive);
}
