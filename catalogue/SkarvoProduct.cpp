/*
 * Gives a placed furniture product its finish, its item number, its undoable removal and its link
 * to an accessory group. Start settles the finish first and then, while the stack is being
 * spawned, attaches the groups that start on. ChangeMaterial spreads a finish to carried and
 * nested products and, if wanted, to neighbours sharing a snap point proxy, each repainting
 * through its own ProductMaterialInfo list. Those lists and the Varenr lists are fetched once, and
 * each read only drops destroyed entries, so components added later are not seen.
 */
#include "catalogue/SkarvoProduct.h"

#include <algorithm>
#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/ProductMaterialInfo.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "catalogue/Varenr.h"
#include "core/DespawnCommand.h"
#include "core/DraggableSnap.h"
#include "core/MultiCommand.h"
#include "core/RuntimeUndo.h"
#include "core/SnapPoint.h"
#include "core/SnapPointProxy.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

SKARVO_DEFINE_TYPE(SkarvoProduct)

void SkarvoProduct::Reflect(Reflector& r) {
    // The group link and the component caches are not listed here; they are filled at run time by
    // SetGroup and by the first read.
    Product::Reflect(r);
    r.Field("key", key);
    r.Field("icon", icon);
    r.Field("hMaterial", hMaterial);
    r.Field("accessoryButtons", accessoryButtons);
    r.Field("menuSideOverride", menuSideOverride);
    r.Field("lockToParentProduct", lockToParentProduct);
    r.Field("lockMaterialToParent", lockMaterialToParent);
    r.Field("shareMaterialThroughProxy", shareMaterialThroughProxy);
    r.Field("ignoreResource", ignoreResource);
    r.Field("duplicatable", duplicatable);
    r.Field("extraFreeVarenr", extraFreeVarenr);
    r.Field("hingeButtons", hingeButtons);
    r.Field("spawnInstead", spawnInstead);
}

// ---------------------------------------------------------------- group

AccessoryGroup* SkarvoProduct::group() const {
    // The group is kept as owner and index and looked up on each call, so it still resolves after
    // the owner's vector has reallocated. The returned pointer does not survive that, so fetch it
    // again rather than keep it.
    SkarvoProduct* owner = _groupOwner.get();
    if (!owner || _groupIndex < 0 || _groupIndex >= static_cast<int>(owner->accessoryButtons.size())) return nullptr;
    return &owner->accessoryButtons[_groupIndex];
}

// The old link is cleared first, so a null group, a target that is not a SkarvoProduct or an
// undeclared group leaves the product in no group. The match is by address: a copy of a declared
// group is not accepted.
void SkarvoProduct::SetGroup(AccessoryGroup* g) {
    _groupOwner = nullptr;
    _groupIndex = -1;
    if (!g) return;
    auto* owner = dynamic_cast<SkarvoProduct*>(g->target());
    if (!owner) return;
    for (size_t i = 0; i < owner->accessoryButtons.size(); ++i)
        if (&owner->accessoryButtons[i] == g) {
            _groupOwner = owner;
            _groupIndex = static_cast<int>(i);
            return;
        }
    Log::Warning("Accessory group is not declared on its target " + owner->gameObject()->name, this);
}

// ---------------------------------------------------------------- lifecycle

void SkarvoProduct::Start() {
    Product::Start();
    std::vector<SkarvoMaterial*> available = GetAvailableMaterials();
    SkarvoMaterial* preferred = hMaterial.get();
    // A start product locked on its point is created after its carrier chose
    // its material, and follows the carrier's changes from then on: it starts
    // in the carrier's material, so picture and bill agree.
    if (SkarvoMaterial* carrier = LockedCarrierMaterial()) preferred = carrier;
    // A preferred finish counts only if this product offers it; otherwise the first offered one is
    // used. With none on offer, hMaterial stays as it was and nothing is repainted.
    if (preferred && std::find(available.begin(), available.end(), preferred) != available.end())
        ChangeMaterial(preferred, true);
    else if (!available.empty())
        ChangeMaterial(available.front(), true);

    // The root's dragger decides for the whole stack, so a carried product attaches its start
    // groups only while the root is being spawned.
    Product* root = GetSupportRoot();
    Draggable* dragger = root ? root->draggable() : nullptr;
    if (!dragger) {
        Log::Warning("No draggable on object " + gameObject()->name, this);
        return;
    }
    if (!dragger->spawning) return;
    for (AccessoryGroup& g : accessoryButtons)
        if (g.startOn) g.Attach(false);
}

// Returns nullptr for a product not on a snap point, for one tied neither by its point nor by
// lockMaterialToParent, and for a carrier that is no SkarvoProduct or has no finish; Start then
// keeps the product's own preference.
SkarvoMaterial* SkarvoProduct::LockedCarrierMaterial() {
    auto* snap = dynamic_cast<DraggableSnap*>(draggable());
    SnapPoint* p = snap ? snap->point.get() : nullptr;
    if (!p || (!p->startProductLocked && !lockMaterialToParent)) return nullptr;
    auto* carrier = dynamic_cast<SkarvoProduct*>(p->product.get());
    return carrier ? carrier->hMaterial.get() : nullptr;
}

void SkarvoProduct::OnClick() {
    Product::OnClick();
    CatalogueServices::InspectProduct(this);
}

std::string SkarvoProduct::StepName(const Product* product, const std::string& key, const std::string& fallback) {
    const auto* own = dynamic_cast<const SkarvoProduct*>(product);
    std::string text = CatalogueServices::GetText(key, fallback);
    // Only the first '#' is replaced: "move #" with the key value "Shelf" gives "move Shelf". For
    // null or a product of another class the '#' is just removed.
    if (size_t at = text.find('#'); at != std::string::npos)
        text.replace(at, 1, own ? own->key.Value() : std::string());
    return text;
}

void SkarvoProduct::Erase() {
    // A product placed by a group leaves through that group's Detach, and no step is recorded
    // here.
    if (AccessoryGroup* g = group()) {
        g->Detach();
    } else {
        // The carried products are collected before anything is despawned, while the stack is
        // still whole.
        std::vector<CommandPtr> commands{std::make_shared<DespawnCommand>(this)};
        for (Product* p : GetSupportedProducts(true))
            commands.push_back(std::make_shared<DespawnCommand>(p));
        auto removal = std::make_shared<MultiCommand>("Erase", std::move(commands));
        removal->description = StepName(this, "UNDO_STEP_REMOVE", "remove #");
        removal->removal = true;
        // Redo carries out the removal, so Record receives a step that has already happened, as it
        // does for moves.
        removal->Redo();
        RuntimeUndo::Record(removal);
    }
    CatalogueServices::RefreshMeasurer();
}

// ---------------------------------------------------------------- identity

std::string SkarvoProduct::GetKey() const {
    // Several products can return "ignore", so it must not be used as a unique key.
    if (ignoreResource || key.Key().empty()) return "ignore";
    return key.Key();
}

bool SkarvoProduct::FitsOn(Product* parent) {
    // Setters refer to templates, so a placed product is compared through its sourcePrefab and a
    // template through itself.
    Product* candidate = sourcePrefab ? sourcePrefab.get() : this;
    if (auto* furniture = dynamic_cast<SkarvoProduct*>(parent)) {
        // Accessories that only a group places fit through that group.
        for (const AccessoryGroup& g : furniture->accessoryButtons)
            for (const AccessoryGroup::SetSnap& s : g.setters) {
                DraggableSnap* d = s.draggable.get();
                if (d && d->gameObject()->GetComponent<Product>() == candidate) return true;
            }
    }
    return Product::FitsOn(parent);
}

// ---------------------------------------------------------------- materials

namespace {
// The cached list without components destroyed since it was taken.
template <class T>
void DropDestroyed(std::vector<T*>& list, std::vector<Ref<T>>& refs) {
    // The refs show which components are gone; the raw pointers cannot. Both lists keep the same
    // length and order, so one index means the same component in each. The first dead entry
    // triggers one pass over everything: [a, dead, c] becomes [a, c] with `kept` at 2.
    for (size_t i = 0; i < refs.size(); ++i)
        if (!refs[i]) {
            size_t kept = 0;
            for (size_t j = 0; j < refs.size(); ++j)
                if (refs[j]) {
                    refs[kept] = refs[j];
                    list[kept++] = list[j];
                }
            refs.resize(kept);
            list.resize(kept);
            return;
        }
}
// Fills both lists from the same search, giving the matching order that DropDestroyed relies on.
template <class T>
void Remember(std::vector<T*>& list, std::vector<Ref<T>>& refs, std::vector<T*> found) {
    list = std::move(found);
    refs.assign(list.begin(), list.end());
}
}  // namespace

const std::vector<ProductMaterialInfo*>& SkarvoProduct::materialInfo() {
    // A flag rather than an empty list marks the cache as filled, so a product without infos is
    // not searched again.
    if (!_materialInfoCached) {
        Remember(_materialInfo, _materialInfoRefs, gameObject()->GetComponentsInChildren<ProductMaterialInfo>());
        _materialInfoCached = true;
    }
    DropDestroyed(_materialInfo, _materialInfoRefs);
    return _materialInfo;
}

SkarvoMaterial* SkarvoProduct::GetHMaterial() {
    // The fallback below is returned but not stored, so hMaterial stays unset until ChangeMaterial
    // runs.
    if (SkarvoMaterial* m = hMaterial.get()) return m;
    std::vector<SkarvoMaterial*> available = GetAvailableMaterials();
    if (!available.empty()) return available.front();
    Log::Warning("No hMaterial was found on " + gameObject()->name + ". Set in editor", this);
    return nullptr;
}

std::vector<SkarvoMaterial*> SkarvoProduct::GetAvailableMaterials() {
    // The first info with materials answers for the whole product; lists are not merged.
    // IsMaterialAvailable asks all infos, so it can accept a finish that is missing here.
    for (ProductMaterialInfo* info : materialInfo())
        if (info->HasMaterials()) return info->GetMaterials();
    return {};
}

bool SkarvoProduct::IsMaterialAvailable(SkarvoMaterial* material) {
    for (ProductMaterialInfo* info : materialInfo())
        if (info->HasMaterial(material)) return true;
    return false;
}

void SkarvoProduct::ChangeMaterial(SkarvoMaterial* material, bool recursive) {
    // Read before hMaterial is overwritten, because carried parts are compared with the old
    // finish. Going from A to B, a part in A follows and a part in C stays unless
    // lockMaterialToParent is set; neither changes if it does not offer B.
    SkarvoMaterial* old = hMaterial.get();
    if (recursive) {
        for (Product* p : GetSupportedProducts(true)) {
            auto* part = dynamic_cast<SkarvoProduct*>(p);
            if (!part) continue;
            bool follows = part->hMaterial.get() == old || part->lockMaterialToParent;
            if (follows && part->IsMaterialAvailable(material)) part->ChangeMaterial(material, true);
        }
        // Nested products take the finish without an availability check. The test against `this`
        // keeps the product from calling itself endlessly.
        for (SkarvoProduct* nested : gameObject()->GetComponentsInChildren<SkarvoProduct>())
            if (nested != this) nested->ChangeMaterial(material, true);
        if (shareMaterialThroughProxy) ShareMaterialThroughProxy(material);
    }
    hMaterial = material;
    // A null material clears hMaterial and hands nullptr to the infos.
    Material* engineMaterial = material ? material->material.get() : nullptr;
    for (ProductMaterialInfo* info : materialInfo())
        info->ChangeMaterial(engineMaterial);
}

void SkarvoProduct::ShareMaterialThroughProxy(SkarvoMaterial* material) {
    auto* snap = dynamic_cast<DraggableSnap*>(draggable());
    SnapPoint* attachment = snap ? snap->point.get() : nullptr;
    // Without this, products around a point this one no longer occupies would be repainted.
    if (attachment && attachment->occupier() != snap) attachment = nullptr;  // remembered, not attached
    Product* owner = attachment ? attachment->product.get() : nullptr;
    if (!owner) return;
    auto sharesProxy = [attachment](SnapPoint* p) {
        // Empty proxy entries are skipped, as two nulls would compare equal and link unrelated
        // points.
        for (auto& a : attachment->proxies)
            if (a && std::find(p->proxies.begin(), p->proxies.end(), a) != p->proxies.end()) return true;
        return false;
    };
    for (SnapPoint* p : owner->snapPoints()) {
        if (!p->occupied() || !sharesProxy(p)) continue;
        auto* neighbour = dynamic_cast<SkarvoProduct*>(p->occupier()->product());
        // Passing false ends the spread here; with true, two neighbours that both share through
        // the proxy would call each other without end. The product's own point is in this loop
        // too, so it may get this call itself, which only repeats what ChangeMaterial does next.
        if (neighbour && neighbour->IsMaterialAvailable(material)) neighbour->ChangeMaterial(material, false);
    }
}

std::vector<CatalogueCategory> SkarvoProduct::GetAvailableAccessories(
    const std::function<bool(SkarvoProduct*)>& predicate) {
    std::vector<CatalogueCategory> result;
    for (const CatalogueCategory& category : CatalogueServices::CurrentCategories()) {
        CatalogueCategory kept{category.key, {}};
        for (const CatalogueProductEntry& entry : category.products) {
            SkarvoProduct* templ = CatalogueServices::FindProduct(entry.key);
            // Entries without a template are dropped, and an empty predicate accepts all
            // templates.
            if (!templ || (predicate && !predicate(templ)) || !templ->FitsOn(this)) continue;
            kept.products.push_back(entry);
        }
        // Categories keep their order, but those left without products are omitted.
        if (!kept.products.empty()) result.push_back(std::move(kept));
    }
    return result;
}

// ---------------------------------------------------------------- pricing

const std::vector<Varenr*>& SkarvoProduct::varenr() {
    if (!_varenrCached) {
        // Searches this object only, unlike materialInfo, so item numbers on child objects are not
        // picked up.
        Remember(_varenr, _varenrRefs, gameObject()->GetComponents<Varenr>());
        _varenrCached = true;
    }
    DropDestroyed(_varenr, _varenrRefs);
    return _varenr;
}

Varenr* SkarvoProduct::AnsweringVarenr(std::string* value) {
    // Component order is priority: the first one that returns a value wins, even if that string is
    // empty. `value` is left untouched when none answers.
    for (Varenr* v : varenr()) {
        if (std::optional<std::string> answer = v->GetValue(this)) {
            if (value) *value = std::move(*answer);
            return v;
        }
    }
    Log::Warning("No varenr found on product " + gameObject()->name, this);
    return nullptr;
}

std::string SkarvoProduct::GetVarenr() {
    std::string value;
    return AnsweringVarenr(&value) ? value : std::string(Varenr::kNotPriced);
}

int32_t SkarvoProduct::GetBundleCount() {
    // Asks the same component that supplies the item number, so number and count belong together.
    Varenr* v = AnsweringVarenr(nullptr);
    return v ? v->GetBundleAmount(this) : 1;
}

std::vector<SkarvoProduct::Included> SkarvoProduct::GetIncludedProducts() {
    std::vector<Included> pairs;
    // Goes by the start product set on each point, not by what sits there now.
    for (SnapPoint* p : snapPoints()) {
        DraggableSnap* start = p->startProduct.get();
        if (!start) continue;
        Product* startProduct = start->gameObject()->GetComponent<Product>();
        auto* point = dynamic_cast<SkarvoSnapPoint*>(p);
        // Points of other classes have no setting and count as ParentMaterial.
        auto setting = point ? point->includedSetting : SkarvoSnapPoint::IncludedSetting::ParentMaterial;
        switch (setting) {
            case SkarvoSnapPoint::IncludedSetting::ParentMaterial:
                pairs.push_back(Included::Create(startProduct, GetHMaterial()));
                break;
            case SkarvoSnapPoint::IncludedSetting::OriginalMaterial: {
                auto* furniture = dynamic_cast<SkarvoProduct*>(startProduct);
                // Uses the start product's own finish, or none if it is not a SkarvoProduct.
                pairs.push_back(Included::Create(startProduct, furniture ? furniture->GetHMaterial() : nullptr));
                break;
            }
            case SkarvoSnapPoint::IncludedSetting::Never:
                break;
            case SkarvoSnapPoint::IncludedSetting::Always:
                // Listed without a finish, so the entry does not depend on the parent's material.
                pairs.push_back(Included::Create(startProduct, nullptr));
                break;
        }
    }
    return pairs;
}
