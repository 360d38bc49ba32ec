/*
 * Furnishes the room once at Start through a temporary ArrangementBuilder, copies out its count
 * and root products, and logs the total one Update later. The roots are kept as Refs, so
 * cabinets() can leave out those that have since gone.
 */
#include "app/DemoArrangement.h"

#include "app/ArrangementBuilder.h"
#include "app/RoomArrangement.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(DemoArrangement)

void DemoArrangement::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("arrangement", arrangement);
    r.Field("productTarget", productTarget);
}

void DemoArrangement::Start() {
    const RoomArrangement* a = arrangement.get();
    if (!a) {
        Log::Warning("No arrangement to furnish the room with", this);
        return;
    }
    ArrangementBuilder builder(World::Current());
    builder.Apply(*a);
    // The target is a total, not an addition: if Apply placed 12 and the target is 30, FillTo
    // continues from 12. A target of 0, or one already reached, leaves the arrangement as
    // authored.
    if (productTarget > builder.placedCount()) builder.FillTo(*a, productTarget);
    _placed = builder.placedCount();
    _cabinets.clear();
    for (StandardConfigurator::Product* p : builder.roots())
        _cabinets.emplace_back(p);
    // The room as it opens is where undo stops.
    StandardConfigurator::RuntimeUndo::ClearHistory();
    _reportPending = true;
}

void DemoArrangement::Update() {
    // Reported a frame later, once the placed products have added their start products,
    // so the count is the one the room shows.
    if (!_reportPending) return;
    // Cleared first, so the report is logged once per Start.
    _reportPending = false;
    Log::Info("Room furnished with " + std::to_string(ActiveProductCount()) + " products", gameObject());
}

int DemoArrangement::ActiveProductCount() {
    int n = 0;
    // The list may contain null entries, and inactive products are not counted.
    for (StandardConfigurator::Product* p : StandardConfigurator::Product::all)
        if (p && p->gameObject()->activeInHierarchy()) ++n;
    return n;
}

std::vector<StandardConfigurator::Product*> DemoArrangement::cabinets() const {
    std::vector<StandardConfigurator::Product*> out;
    for (const auto& r : _cabinets)
        if (auto* p = r.get()) out.push_back(p);
    return out;
}
