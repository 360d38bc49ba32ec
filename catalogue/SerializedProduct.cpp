/*
 * Converts placed products to plain records and builds products from such records again. Writing
 * stores the carrier as a position in the list, so records have to be read in an order that
 * creates carriers before what they carry. Reading finds the template, checks carrier, snap point
 * and position, then instantiates, applies the material, places the clone and sets its mirroring.
 * A bad reference or position yields nullptr, while an unknown material or an unsuitable surface
 * is only logged and the product is kept.
 */
#include "catalogue/SerializedProduct.h"

#include <algorithm>
#include <cmath>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/DraggableSurfaceObject.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {
// A record that was read but cannot be used leaves nothing behind, not even
// for the rest of this frame's lookups.
void Discard(Product* clone) {
    // The surface and the snap point are given up before the object is switched off and destroyed,
    // so the place is free for the next record.
    if (SurfaceCollider* col = clone->surfaceCollider()) col->SetSurface(nullptr);
    if (auto* snap = dynamic_cast<DraggableSnap*>(clone->draggable())) snap->SetPoint(nullptr);
    clone->gameObject()->SetActive(false);
    World::Current().Destroy(clone->gameObject());
}

// One match is enough: a collider that suits either walls or floors of this type is accepted.
bool Fits(const SurfaceCollider* col, const Surface* s) {
    const SurfaceType* type = s->surfaceType.get();
    return col->FitsOnWall(type) || col->FitsOnFloor(type);
}

// The limit holds for each axis separately and includes the bound itself: 1000 and -1000 pass,
// 1000.5 does not, nor do NaN and infinity.
bool UsablePosition(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= SerializedProduct::kMaxPosition &&
           std::fabs(p.y) <= SerializedProduct::kMaxPosition;
}
}  // namespace

// `product` must not be null. `all` must be in the order in which the records are stored, because
// the carrier is saved as its position there: the third entry becomes 2. No carrier, or one that
// is absent from `all`, becomes -1, which reading treats as standing in the room.
SerializedProduct::SerializedProduct(Product* product, const std::vector<Product*>& all) {
    auto* furniture = dynamic_cast<SkarvoProduct*>(product);
    productKey = furniture ? furniture->GetKey() : "ignore";
    if (SkarvoMaterial* m = furniture ? furniture->hMaterial.get() : nullptr) materialKey = m->id;
    Product* support = product->GetSupportProduct();
    auto at = support ? std::find(all.begin(), all.end(), support) : all.end();
    suppProductIndex = at == all.end() ? -1 : static_cast<int32_t>(at - all.begin());
    Draggable* dragger = product->draggable();
    // A snapped product is described by its point's id, a surface product by its local position;
    // the other field keeps its default. suppAttachIndex is not written here, so records made this
    // way name their point by id alone.
    if (auto* snap = dynamic_cast<DraggableSnap*>(dragger)) {
        if (auto* point = dynamic_cast<SkarvoSnapPoint*>(snap->point.get())) suppAttachId = point->id;
    } else if (auto* surface = dynamic_cast<DraggableSurfaceObject*>(dragger)) {
        if (SurfaceCollider* col = surface->surfaceCollider()) localPos = col->localPos();
    }
    flipped = product->transform()->localScale().x < 0;
}

void SerializedProduct::Reflect(Reflector& r) {
    r.Field("productKey", productKey);
    r.Field("materialKey", materialKey);
    r.Field("suppProductIndex", suppProductIndex);
    r.Field("suppAttachId", suppAttachId);
    r.Field("suppAttachIndex", suppAttachIndex);
    r.Field("localPos", localPos);
    r.Field("flipped", flipped);
}

std::vector<Surface*> SerializedProduct::RoomSurfaces() {
    // Surfaces on products belong to a carrier, and those of a room being
    // replaced are already switched off.
    std::vector<Surface*> room;
    for (Surface* s : World::Current().FindObjectsOfType<Surface>())
        if (!s->product) room.push_back(s);
    return room;
}

// The scene is searched only for a record without a carrier; with one, the room list is never read
// and can stay empty.
Product* SerializedProduct::Deserialize(const std::vector<Product*>& products) const {
    return Deserialize(products, suppProductIndex == -1 ? RoomSurfaces() : std::vector<Surface*>{});
}

Product* SerializedProduct::Deserialize(const std::vector<Product*>& products,
                                        const std::vector<Surface*>& room) const {
    SkarvoProduct* templ = CatalogueServices::FindProduct(productKey);
    if (!templ) {
        Log::Warning("No product template found in resources for key: " + productKey);
        return nullptr;
    }
    // The carrier and the place are checked before anything is created.
    Product* carrier = nullptr;
    SnapPoint* target = nullptr;
    if (suppProductIndex != -1) {
        // The sign is tested before the cast, as a negative number would turn into a huge size_t.
        // With three products created so far, 0 to 2 are accepted, and -2 is refused rather than
        // taken for "no carrier".
        if (suppProductIndex < 0 || static_cast<size_t>(suppProductIndex) >= products.size()) {
            Log::Warning("Support product index " + std::to_string(suppProductIndex) + " of " + productKey +
                         " is outside the products before it; skipped");
            return nullptr;
        }
        carrier = products[suppProductIndex];
        // A record that failed has to keep its slot as a null entry, or the indexes of later
        // records would point at the wrong carrier. Whatever hangs on a failed product is skipped
        // with it.
        if (!carrier) {
            Log::Warning("Support product " + std::to_string(suppProductIndex) + " of " + productKey +
                         " was not created; skipped");
            return nullptr;
        }
        // Success with a null target means no point was found by id and no index was given; a
        // surface of the carrier is then tried.
        if (!FindPoint(carrier, target)) return nullptr;
    }
    if (!UsablePosition(localPos)) {
        Log::Warning("Position of " + productKey + " is out of range; skipped");
        return nullptr;
    }

    GameObject* go = World::Current().Instantiate(templ->gameObject());
    auto* clone = go ? go->GetComponent<SkarvoProduct>() : nullptr;
    if (!clone) {
        if (go) World::Current().Destroy(go);
        return nullptr;
    }
    // From here on a clone exists, so each refusal below has to go through Discard before
    // returning nullptr.
    clone->spawnWithStartProducts = false;
    clone->sourcePrefab = templ;
    if (!materialKey.empty()) {
        if (SkarvoMaterial* m = CatalogueServices::FindMaterial(materialKey))
            clone->ChangeMaterial(m, false);
        else
            Log::Warning("No material found in resources for key: " + materialKey, clone);
    }

    if (!carrier) {
        if (!PlaceOnSurface(clone, templ, room)) {
            Discard(clone);
            return nullptr;
        }
    } else if (auto* snap = dynamic_cast<SkarvoDraggableSnap*>(clone->draggable()); snap && target) {
        // A refused point costs the whole product.
        if (!snap->SetPoint(target)) {
            Log::Warning(
                "Snap point of " + productKey + " on " + carrier->gameObject()->name + " is already taken; skipped",
                clone);
            Discard(clone);
            return nullptr;
        }
    } else if (SurfaceCollider* col = clone->surfaceCollider(); col && !snap) {
        // Stands on a surface of its carrier (the top of a sideboard).
        auto& own = carrier->surfaces();
        // The first suitable surface in the carrier's own order is taken.
        auto fit = std::find_if(own.begin(), own.end(), [col](Surface* s) {
            return Fits(col, s);
        });
        if (fit != own.end()) {
            col->SetSurface(*fit);
            col->SetPosition(localPos);
        } else {
            Log::Warning("Missing surface", clone);
        }
    } else {
        // Reached when a snapping clone has no target, or when the clone has neither the snap
        // dragger nor a collider. It is still returned, without a place on its carrier.
        Log::Warning("DraggableSnap or SnapPoint is null", clone);
    }

    // Only the sign of x carries the mirroring; its size comes from the clone. A scale of 1.2
    // becomes -1.2 when flipped, and fabs gives the same result if the template was already
    // mirrored.
    Transform* t = clone->transform();
    Vector3 scale = t->localScale();
    scale.x = flipped ? -std::fabs(scale.x) : std::fabs(scale.x);
    t->SetLocalScale(scale);
    return clone;
}

// The id is tried first and the index is the fallback, with -1 meaning unset for both. If id 7 is
// not on the carrier and the index is 2, the third point is used. An id that matches nothing is no
// reason to skip the record; an index outside the list is.
bool SerializedProduct::FindPoint(Product* carrier, SnapPoint*& target) const {
    target = nullptr;
    const std::vector<SnapPoint*>& points = carrier->snapPoints();
    const std::string& name = carrier->gameObject()->name;
    if (suppAttachId != -1) {
        // Points of another type or without an id cannot match, so they are logged and passed
        // over. The search ends at the first match, leaving points after it unreported.
        for (SnapPoint* p : points) {
            auto* furniture = dynamic_cast<SkarvoSnapPoint*>(p);
            if (!furniture) {
                Log::Warning("Non-SkarvoSnapPoint found in " + name, carrier);
            } else if (furniture->id == -1) {
                Log::Warning("SnapPoint with id -1 found in " + name, carrier);
            } else if (furniture->id == suppAttachId) {
                target = p;
                break;
            }
        }
    }
    if (!target && suppAttachIndex != -1) {
        if (suppAttachIndex < 0 || static_cast<size_t>(suppAttachIndex) >= points.size()) {
            Log::Warning("Snap point index " + std::to_string(suppAttachIndex) + " of " + productKey +
                             " is outside the points of " + name + "; skipped",
                         carrier);
            return false;
        }
        target = points[suppAttachIndex];
    }
    return true;
}

// Returns false only when the room has no surfaces at all, which makes the caller discard the
// clone. Without a suitable surface the clone is kept where it was instantiated.
bool SerializedProduct::PlaceOnSurface(Product* clone, Product* templ, const std::vector<Surface*>& room) const {
    if (room.empty()) {
        Log::Warning("No surfaces found in scene", clone);
        return false;
    }
    Surface* chosen = nullptr;
    if (SurfaceCollider* templCol = templ->surfaceCollider()) {
        // The template's collider decides the fit, and the first suitable surface in the list
        // wins.
        auto fit = std::find_if(room.begin(), room.end(), [templCol](Surface* s) {
            return Fits(templCol, s);
        });
        if (fit != room.end()) chosen = *fit;
    } else {
        Log::Warning("Surface object missing on template " + templ->gameObject()->name, clone);
    }
    SurfaceCollider* col = clone->surfaceCollider();
    if (chosen && col) {
        col->SetSurface(chosen);
        col->SetPosition(localPos);
    } else {
        Log::Warning("Missing surface", clone);
    }
    return true;
}
