#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class ButtonTemplate;
class SkarvoMaterial;
class SkarvoProduct;
class UITable;

// The inspector's material swatches: one per material the product is offered
// in, in price-group order without the dealer's exclusions; the current one
// is marked and named, and a swatch under the pointer shows its name too. A
// choice is one undo step.
class MaterialSelector : public Component {
    SKARVO_TYPE(MaterialSelector, Component)

public:
    Ref<UITable> table;
    Ref<ButtonTemplate> buttonTemplate;
    // Name of the swatch's child shown only on the current material (a ring around it).
    std::string selectedMark = "Selected";

    void Setup(SkarvoProduct* product);
    void Choose(SkarvoMaterial* material);

    SkarvoProduct* product() const { return _product.get(); }
    const std::vector<Ref<ButtonTemplate>>& buttons() const { return btns; }

    void Update() override;
    void Reflect(Reflector& r) override;

private:
    void MarkCurrent();

    Ref<SkarvoProduct> _product;
    std::vector<Ref<ButtonTemplate>> btns;
    std::vector<Ref<SkarvoMaterial>> _materials;
    int _hovered = -1;  // index into btns
};
