/*
 * Shows a card for the product picked in the room and follows changes of choice through the
 * window's animation. Two references drive it: _currentProduct is what should be inspected,
 * _activeProduct what the card was last filled for. Clicks set the first through Inspect, and
 * NextStep then opens or closes the window to bring the two together; the end of each tween calls
 * NextStep again to finish a switch. Opening fills the info, the selectors and the tabs, then
 * places the card on the side where it covers less of the product.
 */
#include "ui/ProductInspector.h"

#include "catalogue/CatalogueServices.h"
#include "catalogue/HingeSelector.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ClickManager.h"
#include "core/Game.h"
#include "platform/render/Camera.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIPlayTween.h"
#include "platform/ui/UITable.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "ui/AccessoryMenu.h"
#include "ui/AccessorySelector.h"
#include "ui/MaterialSelector.h"
#include "ui/ProductScreenRect.h"
#include "ui/UIProductInfo.h"

SKARVO_DEFINE_TYPE(ProductInspector)

using StandardConfigurator::ClickManager;
using StandardConfigurator::Product;

ProductInspector* ProductInspector::instance() {
    return ClassInstance<ProductInspector>::get();
}

void ProductInspector::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("productInfo", productInfo);
    r.Field("materialSelector", materialSelector);
    r.Field("accessorySelector", accessorySelector);
    r.Field("accessoryMenu", accessoryMenu);
    r.Field("table", table);
    r.Field("tabs", tabs);
    r.Field("sections", sections);
    r.Field("card", card);
    r.Field("leftLift", leftLift);
    r.Method("OnPressRemove", &ProductInspector::OnPressRemove);
    r.Method("OnTweenFinished", &ProductInspector::OnTweenFinished);
}

void ProductInspector::Awake() {
    if (UIPlayTween* t = tweener.get())
        _tweenFinished = t->onFinished.AddListener([this] {
            OnTweenFinished();
        });
    ClassInstance<ProductInspector>::Set(this);
    // Whoever listened before (the app's selection) goes on hearing which product is inspected.
    _selectionListener = CatalogueServices::inspectProduct;
    // Looks the inspector up at call time and doesn't capture this, so a call that comes when
    // there is none does nothing.
    CatalogueServices::inspectProduct = [](SkarvoProduct* p) {
        if (ProductInspector* inspector = instance()) inspector->OnClickProduct(p);
    };
    // The erase shortcut removes the product being inspected.
    StandardConfigurator::Game::SetEraseHandler([] {
        if (ProductInspector* inspector = instance()) inspector->EraseCurrent();
    });
    for (size_t i = 0; i < tabs.size(); ++i)
        if (UIToggle* tab = tabs[i].get())
            tab->onChange.AddListener([this, i](bool on) {
                ShowSection(i, on);
            });
}

void ProductInspector::OnDestroy() {
    // Only the registered inspector takes the global hooks down. One that has been replaced leaves
    // them alone, as they now serve its successor.
    if (ClassInstance<ProductInspector>::get() != this) return;
    ClassInstance<ProductInspector>::Forget(this);
    CatalogueServices::inspectProduct = nullptr;
    _selectionListener = nullptr;
    StandardConfigurator::Game::SetEraseHandler(nullptr);
}

void ProductInspector::Start() {
    WindowBase::Start();
    if (ClickManager* cm = ClickManager::instance)
        _clickNothing = cm->onClickNothing.AddListener([this] {
            Close();
        });
}

void ProductInspector::Update() {
    SkarvoProduct* p = _currentProduct.get();
    // Closes the card when its product is switched off in the room. Close also clears the current
    // product, so this fires once and not on every frame.
    if (p && !p->gameObject()->activeInHierarchy()) Close();
}

void ProductInspector::OnClickProduct(Product* product) {
    auto* furniture = dynamic_cast<SkarvoProduct*>(product);
    if (!furniture) {
        Log::Warning("Please change clicked Product script to SkarvoProduct", product);
        return;
    }
    Inspect(furniture);
    NextStep();
}

// Null is allowed: it clears the choice, and NextStep then closes an open window.
void ProductInspector::Open(SkarvoProduct* product) {
    Inspect(product);
    NextStep();
}

// Records the choice without touching the window; callers follow up with NextStep or a close. Null
// hides the hinge buttons and is passed to the listener too, which thereby hears of a deselection.
void ProductInspector::Inspect(SkarvoProduct* product) {
    _currentProduct = product;
    if (HingeSelector* hinges = HingeSelector::instance()) {
        if (product && product->hingeButtons)
            hinges->Show(product);
        else
            hinges->Hide();
    }
    if (_selectionListener) _selectionListener(product);
}

// Takes one step at a time. With A shown and B clicked, the window is open and B differs from A,
// so it closes; when the tween ends this runs again, finds the window closed and B waiting, and
// opens it for B. Clicking A again, or the end of the opening tween, changes nothing.
void ProductInspector::NextStep() {
    SkarvoProduct* current = _currentProduct.get();
    if (open()) {
        // The base class's Close is called on purpose: this class's own would clear
        // _currentProduct and the waiting product would never be shown.
        if (!current || current != _activeProduct.get()) WindowBase::Close();
    } else if (current) {
        _activeProduct = current;
        Open();
    }
}

void ProductInspector::OnTweenFinished() {
    NextStep();
}

// Expects _activeProduct to be set, which NextStep does just before. Everything is filled in and
// placed before the base class shows the window.
void ProductInspector::Open() {
    SkarvoProduct* p = _activeProduct.get();
    if (!p) {
        Log::Warning("Don't open ProductInspecter by calling Open. Instead, set currentProduct to non-null", this);
        return;
    }
    if (UIProductInfo* info = productInfo.get()) info->Setup(p);
    if (MaterialSelector* m = materialSelector.get()) m->Setup(p);
    if (AccessorySelector* a = accessorySelector.get()) a->Setup(p);
    if (AccessoryMenu* menu = accessoryMenu.get()) menu->Setup(p);
    SetupTabs(p);
    ChooseSide(p);
    WindowBase::Open();
}

void ProductInspector::ChooseSide(SkarvoProduct* product) {
    UIWidget* c = card.get();
    Camera* camera = Camera::main();
    if (!c) return;
    // The authored right-hand anchors are saved once, before the first move. Reading them again
    // later would take a left-hand place for the original.
    if (!_anchorsKept) {
        _rightLeft = c->leftAnchor;
        _rightRight = c->rightAnchor;
        _rightBottom = c->bottomAnchor;
        _anchorsKept = true;
    }
    // The right-hand place mirrored about the screen's middle is the left-hand one.
    UIAnchor leftLeft = _rightRight, leftRight = _rightLeft;
    // The edges swap roles when mirrored. If the right-hand card runs from relative 1, absolute
    // -300 to relative 1, absolute -20, the left-hand one runs from 0, 20 to 0, 300: on a 1000
    // wide screen, 20 to 300 in place of 700 to 980.
    leftLeft.relative = 1 - _rightRight.relative;
    leftLeft.absolute = -_rightRight.absolute;
    leftRight.relative = 1 - _rightLeft.relative;
    leftRight.absolute = -_rightLeft.absolute;
    Rect shown;
    bool toLeft = false;
    if (camera && ProductScreenRect::Of(product, *camera, shown)) {
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        auto place = [&](const UIAnchor& l, const UIAnchor& r) {
            return Rect::MinMaxRect(l.relative * w + l.absolute, 0, r.relative * w + r.absolute, h);
        };
        // The left must overlap strictly less to win, so a tie stays on the right, as does a
        // product whose screen rectangle cannot be found.
        toLeft = ProductScreenRect::Overlap(shown, place(leftLeft, leftRight)) <
                 ProductScreenRect::Overlap(shown, place(_rightLeft, _rightRight));
    }
    _onLeft = toLeft;
    c->leftAnchor = toLeft ? leftLeft : _rightLeft;
    c->rightAnchor = toLeft ? leftRight : _rightRight;
    // Restarts from the saved bottom each time, so the lift isn't added up over repeated openings.
    c->bottomAnchor = _rightBottom;
    if (toLeft) c->bottomAnchor.absolute += leftLift;
    c->UpdateAnchors();
}

void ProductInspector::SetupTabs(SkarvoProduct* p) {
    const auto snapDragged = [](SkarvoProduct* a) {
        return dynamic_cast<SkarvoDraggableSnap*>(a->draggable()) != nullptr;
    };
    // The order is fixed: materials, accessories, accessory buttons. The authored tabs and
    // sections must follow it, since they are matched by index.
    const int counts[3] = {
        p->lockMaterialToParent ? 0 : static_cast<int>(p->GetAvailableMaterials().size()),
        static_cast<int>(p->GetAvailableAccessories(snapDragged).size()),
        static_cast<int>(p->accessoryButtons.size()),
    };
    UIToggle* chosen = nullptr;
    for (size_t i = 0; i < tabs.size() && i < 3; ++i) {
        UIToggle* tab = tabs[i].get();
        if (!tab) continue;
        tab->Set(false);
        Transform* t = tab->transform();
        UIWidget* look = t->childCount() > 0 ? t->GetChild(0)->gameObject()->GetComponent<UIWidget>() : nullptr;
        if (counts[i] <= 0) {
            tab->SetEnabled(false);
            if (look) look->SetAlpha(0.2f);
            continue;
        }
        tab->SetEnabled(true);
        if (look) look->SetAlpha(1);
        // The first tab with content is chosen, unless a later one still reads as on after
        // Set(false). Counts of 0, 4 and 2 dim the first tab and choose the second.
        if (tab->value() || !chosen) chosen = tab;
    }
    // With nothing to offer, chosen stays null and every section is hidden below.
    if (chosen) chosen->Set(true);
    // Tabs that were off already raise nothing: every section follows its tab here.
    for (size_t i = 0; i < sections.size(); ++i)
        if (GameObject* section = sections[i].get())
            section->SetActive(i < tabs.size() && tabs[i].get() == chosen && chosen);
    if (UITable* t = table.get()) t->Reposition();
}

void ProductInspector::ShowSection(size_t index, bool on) {
    if (index < sections.size())
        if (GameObject* s = sections[index].get()) s->SetActive(on);
    if (UITable* t = table.get()) t->Reposition();
}

int ProductInspector::currentTab() const {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (UIToggle* t = tabs[i].get(); t && t->value()) return static_cast<int>(i);
    return -1;
}

void ProductInspector::OnPressRemove() {
    if (SkarvoProduct* p = _activeProduct.get()) p->Erase();
    Close();
}

bool ProductInspector::EraseCurrent() {
    SkarvoProduct* p = _currentProduct.get();
    // A product locked to its parent cannot be erased by the shortcut; false tells that nothing
    // was removed.
    if (!p || p->lockToParentProduct) return false;
    p->Erase();
    Close();
    return true;
}

void ProductInspector::Close() {
    // The choice is cleared before closing, so that NextStep finds nothing to reopen when the
    // closing tween ends.
    Inspect(nullptr);
    WindowBase::Close();
}

void ProductInspector::RelayTable() {
    if (ProductInspector* inspector = instance())
        if (UITable* t = inspector->table.get()) t->Reposition();
}
