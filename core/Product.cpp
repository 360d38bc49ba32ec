/*
 * Answers what a product stands on and what it carries, and moves or removes the carried products
 * with it. The support tree is not stored here: the support is read through the product's own snap
 * draggable or surface collider, the carried products through its surfaces and snap points.
 * Component lookups are cached on use. Awake and OnDestroy maintain the registry `all`, whose
 * positions serve as ids.
 */
#include "core/Product.h"

#include <algorithm>

#include "core/DraggableSnap.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(Product)

std::vector<Product*> Product::all;

namespace {
// The comma expression yields true just so that a static initialiser can register the hook. The
// registry holds raw pointers, which must not outlive the objects of their world.
const bool g_reset = (World::AddResetHook([] {
                          Product::all.clear();
                      }),
                      true);
}

void Product::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("sourcePrefab", sourcePrefab);
    r.Field("spawnWithStartProducts", spawnWithStartProducts);
}

SurfaceCollider* Product::surfaceCollider() {
    if (_surfaceCollider) return _surfaceCollider.get();
    // Snap modules have none and are asked on every move of their carrier:
    // look again only once components were added or removed.
    unsigned version = gameObject()->componentsVersion();
    // The flag is needed beside the version, because the initial 0 might equal a real version
    // before any lookup was made.
    if (_lookedUp && version == _lookupVersion) return nullptr;
    _surfaceCollider = gameObject()->GetComponent<SurfaceCollider>();
    _lookedUp = true;
    _lookupVersion = version;
    return _surfaceCollider.get();
}

Draggable* Product::draggable() {
    if (!_draggable) _draggable = gameObject()->GetComponent<Draggable>();
    return _draggable.get();
}

const std::vector<SnapPoint*>& Product::snapPoints() {
    if (!_snapPointsCached) {
        _snapPoints = gameObject()->GetComponentsInChildren<SnapPoint>();
        // A hidden product (fresh from the menu) lists nothing yet: look again once it shows.
        _snapPointsCached = gameObject()->activeInHierarchy();
    }
    return _snapPoints;
}

const std::vector<Surface*>& Product::surfaces() {
    if (!_surfacesCached) {
        _surfaces = gameObject()->GetComponentsInChildren<Surface>();
        // Same rule as for snap points: while the product is inactive, each call searches again.
        _surfacesCached = gameObject()->activeInHierarchy();
    }
    return _surfaces;
}

Product* Product::GetSupportProduct() {
    // A snap draggable decides alone: without a point the product counts as unsupported, even if
    // it also has a surface collider.
    if (auto* snap = dynamic_cast<DraggableSnap*>(draggable())) {
        SnapPoint* p = snap->point.get();
        return p ? p->product.get() : nullptr;
    }
    if (SurfaceCollider* sc = surfaceCollider())
        if (Surface* s = sc->surface()) return s->product.get();
    return nullptr;
}

void Product::AddSupportProducts(std::vector<Product*>& list) {
    if (Product* support = GetSupportProduct()) {
        // Recursing before the push puts the root first and the direct support last: for a lamp on
        // a shelf in a cabinet the list is cabinet, shelf.
        support->AddSupportProducts(list);
        list.push_back(support);
    }
}

std::vector<Product*> Product::GetSupportProducts() {
    std::vector<Product*> list;
    AddSupportProducts(list);
    return list;
}

Product* Product::GetSupportRoot() {
    Product* p = this;
    // Needs a support chain without cycles, or the loop would not end.
    while (Product* s = p->GetSupportProduct())
        p = s;
    return p;
}

// Lists each carrier ahead of what it carries. UpdateAttachedPositions depends on this order, so
// that a product is placed after its support has moved.
void Product::AddSupportedProducts(std::vector<Product*>& list, bool recursive) {
    for (Surface* s : surfaces())
        for (auto& c : s->objects) {
            Product* carried = c ? c->product.get() : nullptr;
            if (!carried) continue;
            list.push_back(carried);
            if (recursive) carried->AddSupportedProducts(list, true);
        }
    for (SnapPoint* p : snapPoints()) {
        DraggableSnap* occ = p->occupier();
        if (!occ) continue;
        Product* carried = occ->product();
        if (!carried) continue;
        list.push_back(carried);
        if (recursive) carried->AddSupportedProducts(list, true);
    }
}

std::vector<Product*> Product::GetSupportedProducts(bool recursive) {
    std::vector<Product*> list;
    AddSupportedProducts(list, recursive);
    return list;
}

bool Product::HasSupportedProducts() {
    for (Surface* s : surfaces())
        if (!s->objects.empty()) return true;
    for (SnapPoint* p : snapPoints())
        if (p->occupier()) return true;
    return false;
}

void Product::UpdatePosition() {
    if (SurfaceCollider* sc = surfaceCollider()) {
        sc->SetPosition(sc->localPos());
    } else if (auto* snap = dynamic_cast<DraggableSnap*>(draggable())) {
        // Following its carrier keeps a mirrored product (a front hinged on the right) mirrored.
        const bool mirrored = transform()->localScale().x < 0;
        snap->SetPoint(snap->point.get());
        Vector3 scale = transform()->localScale();
        // Flips x only if SetPoint changed its sign: -1 before and 1 after becomes -1 again, while
        // an unchanged sign leaves the scale alone.
        if (mirrored != (scale.x < 0)) transform()->SetLocalScale({-scale.x, scale.y, scale.z});
    }
}

void Product::UpdateAttachedPositions(bool recursive) {
    bool active = gameObject()->activeSelf();
    for (Product* p : GetSupportedProducts(recursive)) {
        p->UpdatePosition();
        // Carried products copy this product's own active flag, so hiding a carrier hides what it
        // carries, and showing it shows them again.
        p->gameObject()->SetActive(active);
    }
}

int32_t Product::GetID() const {
    auto it = std::find(all.begin(), all.end(), this);
    // An id is a position in `all` and holds only until an earlier product is destroyed: with A, B
    // and C registered, C has id 2, and 1 once A is gone.
    return it == all.end() ? -1 : static_cast<int32_t>(it - all.begin());
}

Product* Product::GetFromID(int32_t id) {
    return id >= 0 && id < static_cast<int32_t>(all.size()) ? all[id] : nullptr;
}

bool Product::FitsOn(Product* parent) {
    // Allowed lists are matched by pointer, so a clone is looked up under the prefab it came from,
    // while a product without one stands for itself.
    Product* key = sourcePrefab ? sourcePrefab.get() : this;
    Draggable* d = draggable();
    if (dynamic_cast<DraggableSnap*>(d)) {
        if (!parent) return false;
        for (SnapPoint* p : parent->snapPoints())
            if (p->IsProductAllowed(key)) return true;
        return false;
    }
    if (d) Log::Warning("Draggable type " + d->GetType().name() + " not supported", this);
    return false;
}

void Product::Awake() {
    all.push_back(this);
    if (SurfaceCollider* sc = surfaceCollider()) sc->product = this;
}

void Product::Start() {
    // ProductSpawner and SnapPoint set the prefab after instantiating the clone, so Awake could be
    // too early for this check.
    if (!sourcePrefab)
        Log::Warning("SourcePrefab is null. Please set it after instantiation (" + gameObject()->name + ")", this);
}

void Product::OnDestroy() {
    // The direct level is enough, since each destroyed product takes its own carried products
    // along in its OnDestroy. The loop runs over a returned copy, so changes to the surfaces'
    // lists do not disturb it.
    if (HasSupportedProducts())
        for (Product* p : GetSupportedProducts(false))
            Object::Destroy(p->gameObject());
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

}  // namespace StandardConfigurator
