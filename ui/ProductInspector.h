#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/ui/UIAnchor.h"
#include "ui/WindowBase.h"

class AccessoryMenu;
class AccessorySelector;
class MaterialSelector;
class SkarvoProduct;
class UIProductInfo;
class UITable;
class UIWidget;
class UIToggle;

namespace StandardConfigurator {
class Product;
}

// The window of the product being worked on: its name and carriers, the
// materials, the accessories to drag onto it and its accessory switches, in
// tabs, and a remove button. Inspecting another product closes the window
// and, once the close animation has played, opens it on the new product.
class ProductInspector : public WindowBase {
    SKARVO_TYPE(ProductInspector, WindowBase)

public:
    static ProductInspector* instance();

    Ref<UIProductInfo> productInfo;
    Ref<MaterialSelector> materialSelector;
    Ref<AccessorySelector> accessorySelector;
    Ref<AccessoryMenu> accessoryMenu;
    Ref<UITable> table;
    // 0 materials, 1 accessory menu, 2 accessory switches.
    std::vector<Ref<UIToggle>> tabs;
    // The section each tab shows while it is on, by the same index.
    std::vector<Ref<GameObject>> sections;
    // The window's panel. Authored on the right of the screen; it opens on the
    // left instead when the product it shows would be under it there.
    Ref<UIWidget> card;
    // On the left the card's foot stands this many pixels higher, clear of the room's buttons there.
    int32_t leftLift = 0;

    SkarvoProduct* currentProduct() const { return _currentProduct.get(); }
    SkarvoProduct* activeProduct() const { return _activeProduct.get(); }

    void OnClickProduct(StandardConfigurator::Product* product);
    void Open(SkarvoProduct* product);
    void Open() override;
    void Close() override;
    void OnTweenFinished();
    void OnPressRemove();
    // The erase shortcut: removes the inspected product unless it is locked to its carrier.
    bool EraseCurrent();
    // The tab that is on, or -1.
    int currentTab() const;
    // The card opens on the left of the screen.
    bool onLeft() const { return _onLeft; }

    // Re-lays the sections' table after one changed size; nothing without an inspector.
    static void RelayTable();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void NextStep();
    void Inspect(SkarvoProduct* product);
    void SetupTabs(SkarvoProduct* product);
    void ShowSection(size_t index, bool on);
    // Puts the card on the side of the screen where it covers less of `product`.
    void ChooseSide(SkarvoProduct* product);

    Ref<SkarvoProduct> _currentProduct;
    std::function<void(SkarvoProduct*)> _selectionListener;
    Ref<SkarvoProduct> _activeProduct;
    int _clickNothing = 0;
    int _tweenFinished = 0;
    // The card's authored side anchors (the right-hand place).
    UIAnchor _rightLeft, _rightRight, _rightBottom;
    bool _anchorsKept = false;
    bool _onLeft = false;
};
