#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class ButtonTemplate;
class SkarvoProduct;
class UIFont;
class UITable;
class UIWidget;

namespace StandardConfigurator {
class Product;
}

// The inspector's header: the inspected product's own name (in bold), then
// breadcrumbs of the products carrying it, nearest first; a click on any of
// them inspects that product. Also enables the remove button for products
// the user may remove.
class UIProductInfo : public Component {
    SKARVO_TYPE(UIProductInfo, Component)

public:
    Ref<UIFont> font;
    Ref<UIFont> thickFont;
    Ref<UITable> breadcrumbTable;
    Ref<ButtonTemplate> productHeader;
    Ref<ButtonTemplate> breadcrumbTemplate;
    Ref<UIWidget> removeBtn;

    void Setup(SkarvoProduct* product);
    const std::vector<Ref<ButtonTemplate>>& breadcrumbs() const { return _breadcrumbs; }

    void Reflect(Reflector& r) override;

private:
    void SetupCrumbs(const std::vector<StandardConfigurator::Product*>& list);
    void Relayout();
    static void Show(ButtonTemplate* button, SkarvoProduct* product, UIFont* font);

    std::vector<Ref<ButtonTemplate>> _breadcrumbs;
};
