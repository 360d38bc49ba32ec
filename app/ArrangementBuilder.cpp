/*
 * Turns a list of placements into live products in the world. Apply walks the list once: it clones
 * each template, attaches the clone to a room surface or to a carrier placed earlier, and then
 * gives it a material. FillTo repeats whole groups, first finding room for a root and then sending
 * what hangs on it through the same placing path. Carriers are looked up in an id map that grows
 * as products are placed, so a carrier must be listed before anything it carries. A root is
 * grounded only after its group is complete, since its legs are placements of their own.
 */
#include "app/ArrangementBuilder.h"

#include <algorithm>

#include "catalogue/Legs.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {
// Gap between repeated groups, so they do not snap into each other's edges.
constexpr float kFillGap = 0.04f;

std::string NameOf(const RoomArrangement::Placement& p) {
    Product* t = p.product.get();
    return t ? t->gameObject()->name : "(missing template)";
}
}  // namespace

int ArrangementBuilder::Apply(const RoomArrangement& arrangement) {
    int before = _placed;
    // The map lives for one call, so a carrier id resolves only to a product placed in this same
    // pass.
    Ids ids;
    std::vector<Product*> roots;
    for (const Placement& p : arrangement.placements) {
        Product* placed = Place(p, ids);
        if (placed && p.carrier.empty()) roots.push_back(placed);
    }
    // This has to be a second pass: while the list is still being walked, the legs a root stands
    // on may not be attached yet.
    for (Product* root : roots) Ground(root);
    return _placed - before;
}

int ArrangementBuilder::FillTo(const RoomArrangement& arrangement, int target) {
    int before = _placed;
    std::vector<size_t> rootIndices;
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
        if (arrangement.placements[i].carrier.empty() && arrangement.placements[i].product) rootIndices.push_back(i);
    // A flag is never cleared during the call, because the loop only adds products and a group
    // that found no place will not find one later.
    std::vector<bool> full(rootIndices.size(), false);
    // Roots take turns, so with two of them the turns 0, 1, 2 give k = 0, 1, 0. The target is
    // compared with everything this builder has placed, including by Apply, and only between
    // groups: at 9 of 10, a group of four still goes in whole and ends at 13.
    for (size_t turn = 0; _placed < target && !rootIndices.empty(); ++turn) {
        size_t k = turn % rootIndices.size();
        if (std::all_of(full.begin(), full.end(), [](bool f) { return f; })) break;
        if (full[k]) continue;
        std::vector<size_t> group = GroupOf(arrangement, rootIndices[k]);
        const Placement& rootPlacement = arrangement.placements[rootIndices[k]];
        Product* root = Clone(rootPlacement);
        // The root is cloned before the search because the search moves its real collider about. A
        // clone that finds no place is thrown away again.
        if (!root || !FindFreePlace(root, GroupLift(arrangement, group))) {
            if (root) Discard(root);
            full[k] = true;
            continue;
        }
        ApplyMaterial(root, rootPlacement, nullptr);
        _roots.push_back(root);
        ++_placed;
        Ids ids;
        // The fresh map binds the carried placements to this copy of the root, not to an earlier
        // copy with the same id.
        if (!rootPlacement.id.empty()) ids[rootPlacement.id] = root;
        // Index 0 of the group is the root itself, which already stands.
        for (size_t i = 1; i < group.size(); ++i) Place(arrangement.placements[group[i]], ids);
        Ground(root);
    }
    return _placed - before;
}

std::vector<Product*> ArrangementBuilder::roots() const {
    std::vector<Product*> out;
    for (const auto& r : _roots)
        if (Product* p = r.get()) out.push_back(p);
    return out;
}

Product* ArrangementBuilder::Place(const Placement& p, Ids& ids) {
    Product* carrier = nullptr;
    if (!p.carrier.empty()) {
        auto it = ids.find(p.carrier);
        // A carrier that failed to place was never entered in the map, so everything depending on
        // it ends here too, level by level.
        if (it == ids.end() || !it->second) {
            Log::Warning("Arrangement: " + NameOf(p) + " has no carrier \"" + p.carrier + "\"");
            return nullptr;
        }
        carrier = it->second;
    }
    Product* product = Clone(p);
    if (!product) return nullptr;
    if (!Attach(product, p, carrier)) {
        Discard(product);
        return nullptr;
    }
    ApplyMaterial(product, p, carrier);
    if (!carrier) _roots.push_back(product);
    // This happens only after attaching succeeded. If an id is used twice, the later product
    // replaces the earlier one as carrier for the placements that follow.
    if (!p.id.empty()) ids[p.id] = product;
    ++_placed;
    return product;
}

Product* ArrangementBuilder::Clone(const Placement& p) {
    Product* templ = p.product.get();
    if (!templ) {
        Log::Warning("Arrangement: a placement names no product template");
        return nullptr;
    }
    GameObject* clone = _world.Instantiate(templ->gameObject());
    Product* product = clone ? clone->GetComponent<Product>() : nullptr;
    if (!product) return nullptr;
    product->sourcePrefab = templ;
    return product;
}

bool ArrangementBuilder::Attach(Product* product, const Placement& p, Product* carrier) {
    // A point of zero or more asks for a snap point on the carrier. A negative one falls through
    // to the carrier's named surface.
    if (carrier && p.point >= 0) {
        auto* snap = dynamic_cast<DraggableSnap*>(product->draggable());
        SnapPoint* target = nullptr;
        for (SnapPoint* sp : carrier->snapPoints())
            if (auto* ssp = dynamic_cast<SkarvoSnapPoint*>(sp); ssp && ssp->id == p.point) target = sp;
        // The order of the tests matters: SetPoint changes the product, so it runs only once the
        // point exists and FitsOn has agreed.
        if (!snap || !target || !snap->FitsOn(target) || !snap->SetPoint(target)) {
            Log::Warning("Arrangement: " + NameOf(p) + " does not fit on point " + std::to_string(p.point) + " of " +
                         carrier->gameObject()->name);
            return false;
        }
        return true;
    }
    SurfaceCollider* col = product->surfaceCollider();
    Surface* surface = nullptr;
    if (carrier) {
        for (Surface* s : carrier->surfaces())
            if (s->gameObject()->name == p.surface) surface = s;
    } else {
        surface = RoomSurface(p.surface);
    }
    const SurfaceType* type = surface ? surface->surfaceType.get() : nullptr;
    if (!col || !surface || !(col->FitsOnWall(type) || col->FitsOnFloor(type))) {
        Log::Warning("Arrangement: " + NameOf(p) + " cannot stand on surface \"" + p.surface + "\"");
        return false;
    }
    col->SetSurface(surface);
    col->SetPosition(p.position);
    return true;
}

// A named material wins over the carrier's. A name that cannot be found is logged and leaves the
// product as it is, without falling back to the carrier's material.
void ArrangementBuilder::ApplyMaterial(Product* product, const Placement& p, Product* carrier) {
    auto* furniture = dynamic_cast<SkarvoProduct*>(product);
    if (!furniture) return;
    SkarvoMaterial* material = nullptr;
    if (!p.material.empty()) {
        material = SkarvoMaterial::GetFromID(p.material);
        if (!material) Log::Warning("Arrangement: no material \"" + p.material + "\" for " + NameOf(p));
    } else if (auto* parent = dynamic_cast<SkarvoProduct*>(carrier)) {
        material = parent->hMaterial.get();
    }
    if (!material || !furniture->IsMaterialAvailable(material)) return;
    // Start keeps a material already chosen, so this survives the first frame.
    furniture->ChangeMaterial(material, false);
}

// With legs anywhere among the supported products, the dragger works out the standing height
// itself; without them the product is pushed in its own push direction, if it has one.
void ArrangementBuilder::Ground(Product* root) {
    auto* dragger = dynamic_cast<SkarvoDraggableSurfaceObject*>(root ? root->draggable() : nullptr);
    if (!dragger) return;
    bool hasLegs = false;
    for (Product* p : root->GetSupportedProducts(true))
        if (p->gameObject()->GetComponent<Legs>()) hasLegs = true;
    if (hasLegs)
        dragger->CheckGrounded();
    else if (dragger->push != DraggableSurfaceObject::Direction::None)
        dragger->ForcePush(dragger->push);
}

// Tries positions on the room surfaces using the root's own collider and leaves it at the first
// one that collides with nothing, so a true result means the root is already in place. Only the
// root is tested, since the rest of the group is not cloned yet.
bool ArrangementBuilder::FindFreePlace(Product* root, float lift) {
    SurfaceCollider* col = root->surfaceCollider();
    auto* dragger = dynamic_cast<DraggableSurfaceObject*>(root->draggable());
    if (!col) return false;
    // A lift of zero or more means the group has legs, and zero still counts. Such a group stands
    // on the floor line, as does a root that is pushed down.
    bool floorLine = lift >= 0 || (dragger && dragger->push == DraggableSurfaceObject::Direction::Down);
    float offset = lift >= 0 ? lift : (dragger ? dragger->pushOffset : 0);
    for (Surface* s : _world.FindObjectsOfType<Surface>()) {
        if (s->product) continue;  // room surfaces only
        const SurfaceType* type = s->surfaceType.get();
        if (!col->FitsOnWall(type) && !col->FitsOnFloor(type)) continue;
        col->SetSurface(s);
        col->SetPosition({0, 0});
        // The rectangle is relative to the product's position, so x + local.x is the left edge.
        // With extents of 2 and a product 0.6 wide centred on its position, x starts at -2 + 0.3 +
        // 0.04 = -1.66 and advances by 0.64.
        const Rect local = col->localRect();
        const Vector2 e = s->extents();
        float stepX = local.width + kFillGap, stepY = local.height + kFillGap;
        // Wall-hung products fill from the top, leaving the floor line to floor-standing ones.
        float yBottom = -e.y - local.y + (floorLine ? offset : kFillGap);
        float yTop = e.y - local.y - local.height - kFillGap;
        // Floor-standing products get a single row at yBottom. Others step downwards, and the
        // small tolerance keeps rounding from dropping a last row that lands exactly on yBottom.
        for (float y = floorLine ? yBottom : yTop; y >= yBottom - 1e-4f; y -= stepY) {
            for (float x = -e.x - local.x + kFillGap; x + local.x + local.width <= e.x; x += stepX) {
                col->SetPosition({x, y});
                if (!col->CollidesWithAnything(true)) return true;
            }
            if (floorLine) break;
        }
    }
    // The failed attempts left the collider on the last surface tried, so it is taken off again.
    col->SetSurface(nullptr);
    return false;
}

Surface* ArrangementBuilder::RoomSurface(const std::string& name) {
    for (Surface* s : _world.FindObjectsOfType<Surface>())
        if (!s->product && s->gameObject()->name == name) return s;
    return nullptr;
}

// One forward pass is enough because carriers precede what they carry: with root "a", then "b" on
// "a", then "c" on "b", accepting "b" adds its id in time for "c" to match.
std::vector<size_t> ArrangementBuilder::GroupOf(const RoomArrangement& arrangement, size_t root) {
    std::vector<size_t> group{root};
    std::vector<std::string> ids;
    if (!arrangement.placements[root].id.empty()) ids.push_back(arrangement.placements[root].id);
    for (size_t i = root + 1; i < arrangement.placements.size(); ++i) {
        const Placement& p = arrangement.placements[i];
        if (p.carrier.empty() || std::find(ids.begin(), ids.end(), p.carrier) == ids.end()) continue;
        group.push_back(i);
        if (!p.id.empty()) ids.push_back(p.id);
    }
    return group;
}

// Reads the templates, because only the root has been cloned when this is needed. The tallest legs
// decide.
float ArrangementBuilder::GroupLift(const RoomArrangement& arrangement, const std::vector<size_t>& group) {
    float lift = -1;
    for (size_t i : group)
        if (Product* t = arrangement.placements[i].product.get())
            if (Legs* legs = t->gameObject()->GetComponent<Legs>()) lift = std::max(lift, legs->height);
    return lift;
}

// The surface and snap point are released before the object is destroyed, so neither is left
// holding the product.
void ArrangementBuilder::Discard(Product* product) {
    if (SurfaceCollider* col = product->surfaceCollider()) col->SetSurface(nullptr);
    if (auto* snap = dynamic_cast<DraggableSnap*>(product->draggable())) snap->SetPoint(nullptr);
    _world.Destroy(product->gameObject());
}
