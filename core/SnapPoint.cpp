/*
 * Decides whether a place for snap modules is available and tracks the module sitting there.
 * Update stores a hidden flag worked out from nearby duplicates and blocking points, and Hidden
 * combines it with the live state of the component and its proxies. SetOccupier carries a change
 * of module to the proxies and then to the event. Awake and OnDestroy maintain the registry and
 * invalidate the spatial index whenever a point comes or goes.
 */
#include "core/SnapPoint.h"

#include <algorithm>

#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/SnapPointIndex.h"
#include "core/SnapPointProxy.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(SnapPoint)

std::vector<SnapPoint*> SnapPoint::all;

namespace {
const bool g_reset = (World::AddResetHook([] {
                           SnapPoint::all.clear();
                       }),
                       true);
}

void SnapPoint::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("onOccupierChanged", onOccupierChanged);
    r.Field("allowedProducts", allowedProducts);
    r.Field("collisionCheck", collisionCheck);
    r.Field("disableDoubles", disableDoubles);
    r.Field("range", range);
    r.Field("startProduct", startProduct);
    r.Field("startProductLocked", startProductLocked);
    r.Field("blockedBy", blockedBy);
    r.Field("proxies", proxies);
}

void SnapPoint::SetOccupier(DraggableSnap* value) {
    _occupier = value;
    SetProxies(value != nullptr);
    // Fired last, so handlers find the occupier and the proxies already updated.
    onOccupierChanged.Invoke();
}

void SnapPoint::SetProxies(bool isOccupied) {
    for (auto& p : proxies)
        if (SnapPointProxy* proxy = p.get()) proxy->occupier = isOccupied ? this : nullptr;
}

bool SnapPoint::IsProxiesOccupied() {
    for (auto& p : proxies) {
        SnapPointProxy* proxy = p.get();
        if (proxy && (proxy->occupied() || proxy->blocked())) return true;
    }
    return false;
}

bool SnapPoint::Hidden() {
    // `_hidden` dates from the last Update, so a new blocker or duplicate shows here only after
    // the next one; the other terms are read afresh.
    return !enabled() || !gameObject()->activeInHierarchy() || _hidden || IsProxiesOccupied();
}

bool SnapPoint::IsBlocked() {
    for (size_t i = 0; i < blockedBy.size(); ++i) {
        SnapPoint* other = blockedBy[i].get();
        if (!other) {
            Log::Warning("BlockedBy[" + std::to_string(i) + "] is null. Fix SnapPoint references.", this);
            continue;
        }
        if (other->occupied()) return true;
    }
    return false;
}

bool SnapPoint::IsDouble() {
    // An occupied point is not treated as a duplicate, so it is not hidden for lying close to
    // another one.
    if (!disableDoubles || occupied()) return false;
    // Same answer as comparing against every point in `all`, found through a
    // spatial index of the duplicate-suppressing points.
    return Index().AnyVisibleNear(this, transform()->position(), range);
}

SnapPointIndex& SnapPoint::Index() {
    static SnapPointIndex index;
    return index;
}

bool SnapPoint::IsProductAllowed(Product* p) {
    const auto* list = allowedProducts.ValuePtr();
    if (!list) return false;
    // Identity decides, so p must be the template and not its clone. The extra test on p keeps a
    // null entry from matching a null product.
    for (auto& allowed : *list)
        if (allowed.get() == p && p) return true;
    return false;
}

void SnapPoint::Update() { _hidden = IsDouble() || IsBlocked(); }

void SnapPoint::Awake() {
    product = gameObject()->GetComponentInParent<Product>();
    all.push_back(this);
    Index().Invalidate();
}

void SnapPoint::OnDestroy() {
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    Index().Invalidate();
}

void SnapPoint::Start() {
    DraggableSnap* templ = startProduct.get();
    Product* owner = product.get();
    // An owner with spawnWithStartProducts off keeps its points empty here, even where a start
    // product is authored.
    if (!templ || !owner || !owner->spawnWithStartProducts) return;
    DraggableSnap* clone = World::Current().Instantiate(templ);
    if (!clone) return;
    // Links the clone to its template before it takes the point, as Product::Start warns when the
    // link is absent.
    if (Product* p = clone->product()) p->sourcePrefab = templ->product();
    clone->SetPoint(this);
}

}  // namespace StandardConfigurator
