/*
 * Fills a menu with one expandable list per category, each holding a tile for every product that
 * belongs on this side. Setup first clears the old lists, then filters each category through
 * BelongsLeft and hands what is left to CreateList, which clones the templates. The lists it gets
 * back are kept in btns, and Clear destroys just those, so a list made by calling CreateList
 * directly has to be cleaned up by its caller. ResourceLookup turns keys into products throughout,
 * and a key it cannot resolve gets no tile.
 */
#include "ui/ProductMenu.h"

#include <algorithm>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "core/DraggableSnap.h"
#include "core/ProductSpawner.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/DealerData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "ui/ButtonTemplate.h"
#include "ui/ExpandableList.h"
#include "ui/LazyProductPicture.h"
#include "ui/TilePrice.h"

SKARVO_DEFINE_TYPE(ProductMenu)

using StandardConfigurator::DraggableSnap;
using StandardConfigurator::ProductSpawner;

namespace {
// The header's label: on the list's own object, else on one of its direct children.
UILabel* TitleLabel(GameObject* list) {
    if (auto* own = list->GetComponent<UILabel>()) return own;
    for (int i = 0; i < list->transform()->childCount(); ++i)
        if (auto* l = list->transform()->GetChild(i)->gameObject()->GetComponent<UILabel>()) return l;
    // Without a label CreateList still builds the list; its title is simply not set.
    return nullptr;
}
}  // namespace

void ProductMenu::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("grid", grid);
    r.Field("scrollView", scrollView);
    // The registered name differs from the member because "template" is a C++ keyword; content
    // refers to the registered one.
    r.Field("template", templ);
    r.Field("templateItem", templateItem);
    r.Method("Setup", &ProductMenu::Setup);
    r.Method("Clear", &ProductMenu::Clear);
}

// Falls back in steps: the display text for the key, then the product's own fallback text, then
// the bare key, so an unknown product still gets a name.
std::string ProductMenu::DisplayName(const std::string& key) {
    SkarvoProduct* p = nullptr;
    ResourceLookup::TryGetReference(key, p);
    const std::string fallback = p && !p->key.Fallback().empty() ? p->key.Fallback() : key;
    return CatalogueServices::GetText(key, fallback);
}

// `product` must not be null. An explicit override wins; otherwise the type of the draggable
// decides. A product without a draggable fails the cast as well and so lands on the left.
bool ProductMenu::BelongsLeft(SkarvoProduct* product) {
    if (product->menuSideOverride == SkarvoProduct::ForceMenuSide::Left) return true;
    if (product->menuSideOverride == SkarvoProduct::ForceMenuSide::Right) return false;
    return !dynamic_cast<DraggableSnap*>(product->draggable());
}

void ProductMenu::Setup() {
    // Runs before the series check, so calling Setup without a current series leaves the menu
    // empty rather than showing old lists.
    Clear();
    if (!DealerData::Series::current()) {
        Log::Warning("Set AvailableProductList.current before calling setup", this);
        return;
    }
    for (const CatalogueCategory& category : CatalogueServices::CurrentCategories()) {
        std::vector<CatalogueProductEntry> kept;
        for (const CatalogueProductEntry& entry : category.products) {
            SkarvoProduct* p = nullptr;
            if (ResourceLookup::TryGetReference(entry.key, p) && BelongsLeft(p)) kept.push_back(entry);
        }
        // A category whose products all belong elsewhere gets no header.
        if (kept.empty()) continue;
        if (ExpandableList* list = CreateList(CatalogueServices::GetText(category.key, category.key), kept))
            btns.push_back(list);
    }
    ResetScroll();
    if (UIGrid* g = grid.get()) g->Reposition();
}

void ProductMenu::ResetScroll() {
    UIScrollView* s = scrollView.get();
    if (!s) return;
    // The anchors come first so that the reset below works with the panel's present size.
    if (UIPanel* panel = s->panel()) panel->UpdateAnchors();
    s->ResetPosition();
    s->SetDragAmount(0, 0);
}

ExpandableList* ProductMenu::CreateList(const std::string& title, const std::vector<CatalogueProductEntry>& products) {
    ExpandableList* pattern = templ.get();
    if (!pattern) {
        Log::Warning("ProductMenu has no list template", this);
        return nullptr;
    }
    std::vector<std::pair<std::string, std::string>> named;  // display name, key
    for (const CatalogueProductEntry& e : products)
        named.emplace_back(DisplayName(e.key), e.key);
    // Sorts by the shown name, comparing bytes, so "Zebra" comes before "apple". Products with
    // equal names keep their catalogue order.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    World& world = *gameObject()->world();
    GameObject* clone = world.Instantiate(pattern->gameObject(), pattern->transform()->parent());
    clone->transform()->SetLocalPosition({0, 0, 0});
    clone->transform()->SetLocalScale({1, 1, 1});
    if (UILabel* label = TitleLabel(clone)) label->SetText(title);
    // Makes the list show even when the pattern itself is kept inactive.
    clone->SetActive(true);
    auto* list = clone->GetComponent<ExpandableList>();
    UIGrid* items = list ? list->grid.get() : nullptr;
    if (!items) return list;
    // The pattern's grid may hold a sample tile as its first child. It is removed at once, so that
    // Reposition below does not leave a place for it.
    if (items->transform()->childCount() > 0) {
        GameObject* sample = items->transform()->GetChild(0)->gameObject();
        sample->SetActive(false);
        world.DestroyImmediate(sample);
    }
    ButtonTemplate* tile = templateItem.get();
    for (const auto& [name, key] : named) {
        SkarvoProduct* product = nullptr;
        // With no tile template the list keeps its title but stays without tiles.
        if (!ResourceLookup::TryGetReference(key, product) || !tile) continue;
        ButtonTemplate* copy = tile->CreateCopy(items->transform());
        // Only logged: the tile is still made, and its spawner then gets a null draggable.
        if (!product->draggable()) Log::Warning("Draggable is null for " + name, product);
        if (auto* spawner = copy->gameObject()->GetComponent<ProductSpawner>())
            spawner->draggable = product->draggable();
        if (UILabel* l = copy->label.get()) l->SetText(name);
        if (UISprite* s = copy->sprite.get()) {
            s->atlas = product->icon.atlas;
            s->spriteName = product->icon.spriteName;
        }
        // The picture component is added only when the tile has a texture to show it in.
        if (UITexture* t = copy->texture.get()) {
            auto* picture = copy->gameObject()->AddComponent<LazyProductPicture>();
            picture->product = product;
            picture->texture = t;
        }
        if (UILabel* l = copy->label.get()) {
            auto* price = copy->gameObject()->AddComponent<TilePrice>();
            price->product = product;
            price->label = l;
            price->name = name;
        }
        // The key, unlike the label's text, does not change with the display language.
        copy->gameObject()->name = key;
    }
    items->Reposition();
    return list;
}

void ProductMenu::Clear() {
    for (Ref<ExpandableList>& l : btns)
        if (ExpandableList* list = l.get()) {
            // Hidden first, so the old list is out of sight even if its destruction comes later.
            list->gameObject()->SetActive(false);
            World::Current().Destroy(list->gameObject());
        }
    btns.clear();
}
