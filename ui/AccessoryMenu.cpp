/*
 * Fills the menu for one product. The parameterless Setup hands the inspector's current product,
 * or null, to the overload, which clears the old lists, asks the product for its accessories by
 * category and turns the categories into expandable lists. TakesDoorstop then decides whether a
 * category's tiles get a copy of the warning in front. A series must be current before Setup runs;
 * otherwise the menu is left cleared.
 */
#include "ui/AccessoryMenu.h"

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProduct.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/DealerData.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/system/Log.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIScrollView.h"
#include "ui/ButtonTemplate.h"
#include "ui/ExpandableList.h"
#include "ui/ProductInspector.h"

SKARVO_DEFINE_TYPE(AccessoryMenu)

void AccessoryMenu::Reflect(Reflector& r) {
    ProductMenu::Reflect(r);
    r.Field("doorstopWarningTemplate", doorstopWarningTemplate);
    r.Field("doorstop", doorstop);
}

void AccessoryMenu::Setup() {
    ProductInspector* inspector = ProductInspector::instance();
    Setup(inspector ? inspector->currentProduct() : nullptr);
}

bool AccessoryMenu::TakesDoorstop(const CatalogueProductEntry& entry) const {
    SkarvoProduct* stop = doorstop.get();
    SkarvoProduct* p = nullptr;
    // An unset doorstop or a key that doesn't resolve to a product counts as needing no door stop,
    // so no warning appears for it.
    if (!stop || !ResourceLookup::TryGetReference(entry.key, p)) return false;
    for (const AccessoryGroup& g : p->accessoryButtons)
        if (g.mainProduct.get() == stop) return true;
    return false;
}

void AccessoryMenu::Setup(SkarvoProduct* product) {
    Clear();
    if (!DealerData::Series::current()) {
        Log::Warning("Set AvailableProductList.current before calling setup", this);
        return;
    }
    if (!product) return;
    // Keeps accessories whose draggable is of the snapping kind, except those whose override
    // forces them into the left side menu.
    std::vector<CatalogueCategory> categories = product->GetAvailableAccessories([](SkarvoProduct* p) {
        auto* snap = dynamic_cast<SkarvoDraggableSnap*>(p->draggable());
        return snap && p->menuSideOverride != SkarvoProduct::ForceMenuSide::Left;
    });
    for (size_t i = 0; i < categories.size(); ++i) {
        const CatalogueCategory& c = categories[i];
        ExpandableList* list = CreateList(CatalogueServices::GetText(c.key, c.key), c.products);
        if (!list) continue;
        UIGrid* items = list->grid.get();
        bool warn = false;
        for (const CatalogueProductEntry& e : c.products)
            warn = warn || TakesDoorstop(e);
        if (warn && items)
            if (ButtonTemplate* pattern = doorstopWarningTemplate.get())
                pattern->CreateCopy(items->transform())->transform()->SetSiblingIndex(0);
        // Runs after the warning has become the first child, so the grid lays it out ahead of the
        // tiles.
        if (items) items->Reposition();
        // The offset follows the category's index: the third one sits at y = -120. A category
        // without a list still uses up its 60 units.
        list->transform()->SetLocalPosition({0, -kListSpacing * static_cast<float>(i), 0});
        btns.push_back(list);
    }
    ResetScroll();
}

void AccessoryMenu::Update() {
    if (UIScrollView* s = scrollView.get()) s->UpdateScrollbars();
}
