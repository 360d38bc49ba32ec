/*
 * Fills the inspector's header from one product. Setup names the product, turns its carriers into
 * crumbs and sets the remove button; Show gives the header and the crumbs their text and click
 * alike. The crumbs are copies of a template, kept between calls and added or destroyed only when
 * their number changes.
 */
#include "ui/UIProductInfo.h"

#include <algorithm>

#include "catalogue/SkarvoProduct.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITable.h"
#include "ui/ButtonTemplate.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"

SKARVO_DEFINE_TYPE(UIProductInfo)

using StandardConfigurator::Product;

void UIProductInfo::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("font", font);
    r.Field("thickFont", thickFont);
    r.Field("breadcrumbTable", breadcrumbTable);
    r.Field("productHeader", productHeader);
    r.Field("breadcrumbTemplate", breadcrumbTemplate);
    r.Field("removeBtn", removeBtn);
}

// Both the button and the product must be non-null; the label and the click button inside the
// template may be missing.
void UIProductInfo::Show(ButtonTemplate* button, SkarvoProduct* product, UIFont* face) {
    if (UILabel* label = button->label.get()) {
        label->SetText(ProductMenu::DisplayName(product->GetKey()));
        label->SetFont(face);  // none: the default face
    }
    if (UIButton* b = button->button.get()) {
        // The handler stays on the button after this call, so it holds a reference: a click after
        // the product is gone does nothing.
        Ref<SkarvoProduct> target = product;
        b->SetOnClick([target] {
            if (ProductInspector* inspector = ProductInspector::instance())
                if (SkarvoProduct* p = target.get()) inspector->Open(p);
        });
    }
}

// A null product changes nothing, so the header keeps what it showed last.
void UIProductInfo::Setup(SkarvoProduct* product) {
    if (!product) return;
    // The product's own name leads; what carries it follows, nearest first.
    if (ButtonTemplate* header = productHeader.get()) {
        header->gameObject()->SetActive(true);
        Show(header, product, thickFont.get());
    }
    // The list comes with the nearest carrier last. A, B, C turns into C, B, A and is cut to C, B.
    std::vector<Product*> carriers = product->GetSupportProducts();
    std::reverse(carriers.begin(), carriers.end());
    if (carriers.size() > 2) carriers.resize(2);
    SetupCrumbs(carriers);
    if (UIWidget* remove = removeBtn.get()) {
        AccessoryGroup* g = product->group();
        // A lock to the parent always disables removal; otherwise a product without a group counts
        // as removable, and one in a group follows the group's setting.
        remove->SetEnabled(!product->lockToParentProduct && (!g || g->detachable));
    }
}

void UIProductInfo::Relayout() {
    if (UITable* t = breadcrumbTable.get()) t->Reposition();
    ProductInspector::RelayTable();
}

void UIProductInfo::SetupCrumbs(const std::vector<Product*>& list) {
    ButtonTemplate* pattern = breadcrumbTemplate.get();
    // Without a template there are no crumbs, but Setup still goes on to the remove button.
    if (!pattern) return;
    // Crumbs destroyed elsewhere are dropped first, since the code below uses the remaining
    // entries without testing them.
    std::erase_if(_breadcrumbs, [](const Ref<ButtonTemplate>& b) { return !b; });
    while (_breadcrumbs.size() < list.size())
        _breadcrumbs.emplace_back(pattern->CreateCopy());
    while (_breadcrumbs.size() > list.size()) {
        World::Current().Destroy(_breadcrumbs.back()->gameObject());
        _breadcrumbs.back()->gameObject()->SetActive(false);
        _breadcrumbs.pop_back();
    }
    // Laid out here for the new number of crumbs, and again after the loop because the new names
    // can change their size.
    Relayout();
    for (size_t i = 0; i < list.size(); ++i) {
        auto* p = dynamic_cast<SkarvoProduct*>(list[i]);
        if (!p) {
            Log::Warning("Product isn't a Skarvo Product", list.front());
            continue;
        }
        Show(_breadcrumbs[i].get(), p, font.get());
    }
    Relayout();
}
