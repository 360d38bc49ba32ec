/*
 * Shows one swatch button for each material a product offers and changes the product's material on
 * a click. Setup fits the number of buttons to the materials and wires them, Choose records an
 * undo step and makes the change, and Update tracks the hovered swatch. btns and _materials run in
 * parallel by index; MarkCurrent relies on that to find the current material's button.
 */
#include "ui/MaterialSelector.h"

#include <memory>

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SwapMaterialCommand.h"
#include "core/RuntimeUndo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITable.h"
#include "ui/ButtonTemplate.h"
#include "ui/ProductInspector.h"

SKARVO_DEFINE_TYPE(MaterialSelector)

void MaterialSelector::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("table", table);
    r.Field("buttonTemplate", buttonTemplate);
    r.Field("selectedMark", selectedMark);
}

void MaterialSelector::Setup(SkarvoProduct* product) {
    _product = product;
    std::vector<SkarvoMaterial*> materials =
        product ? product->GetAvailableMaterials() : std::vector<SkarvoMaterial*>{};
    ButtonTemplate* pattern = buttonTemplate.get();
    if (!pattern) return;
    // Buttons destroyed elsewhere leave empty references. They go first, so the counts below are
    // of live buttons and btns[i] can be used without a test.
    std::erase_if(btns, [](const Ref<ButtonTemplate>& b) { return !b; });
    // Existing buttons are reused: from 3 to 5 materials two copies are made, from 5 to 2 the last
    // three are destroyed.
    while (btns.size() < materials.size())
        btns.emplace_back(pattern->CreateCopy());
    while (btns.size() > materials.size()) {
        World::Current().Destroy(btns.back()->gameObject());
        btns.pop_back();
    }
    _materials.assign(materials.begin(), materials.end());
    for (size_t i = 0; i < materials.size(); ++i) {
        SkarvoMaterial* m = materials[i];
        ButtonTemplate* b = btns[i].get();
        b->gameObject()->name = "Swatch " + m->id;
        UISprite* swatch = b->sprite.get();
        if (swatch) swatch->color = m->color;
        if (UILabel* label = b->label.get()) {
            // The name is fitted to the swatch it lies on; the label's own width counts only
            // without a swatch.
            const float width = swatch ? static_cast<float>(swatch->width()) : static_cast<float>(label->width());
            label->SetText(m->GetFittingName(label, width));
        }
        if (UIButton* button = b->button.get()) {
            // All states take the material's colour, so hovering or pressing does not falsify it.
            button->SetDefaultColor(m->color);
            button->hover = m->color;
            button->pressed = m->color;
            Ref<SkarvoMaterial> choice = m;
            // The material is held by Ref and Choose ignores an empty one; this is captured bare,
            // so the selector has to outlive its buttons.
            button->SetOnClick([this, choice] { Choose(choice.get()); });
        }
    }
    MarkCurrent();
    if (UITable* t = table.get()) t->Reposition();
    ProductInspector::RelayTable();
}

void MaterialSelector::Choose(SkarvoMaterial* material) {
    SkarvoProduct* p = _product.get();
    if (!p || !material) return;
    // Built before ChangeMaterial, while hMaterial is still the old material that undo has to
    // bring back.
    auto swap = std::make_shared<SwapMaterialCommand>(p, p->hMaterial.get(), material);
    swap->description = SkarvoProduct::StepName(p, "UNDO_STEP_MATERIAL", "change the material of #");
    StandardConfigurator::RuntimeUndo::Record(swap);
    p->ChangeMaterial(material, true);
    MarkCurrent();
}

void MaterialSelector::MarkCurrent() {
    SkarvoProduct* p = _product.get();
    SkarvoMaterial* current = p ? p->hMaterial.get() : nullptr;
    // Bounded by both lists, and buttons destroyed since Setup are skipped.
    for (size_t i = 0; i < btns.size() && i < _materials.size(); ++i) {
        ButtonTemplate* b = btns[i].get();
        if (!b) continue;
        const bool selected = _materials[i].get() == current;
        // Only the current swatch names its material; the others show it on hover.
        const bool named = selected || static_cast<int>(i) == _hovered;
        if (UILabel* label = b->label.get()) label->SetAlpha(named ? 1.0f : 0.0f);
        if (Transform* mark = b->transform()->Find(selectedMark))
            if (auto* ring = mark->gameObject()->GetComponent<UIWidget>()) ring->SetAlpha(selected ? 1.0f : 0.0f);
    }
}

void MaterialSelector::Update() {
    GameObject* over = UIEventSystem::hoveredObject();
    int hovered = -1;
    // Only the button's own object counts, not its children. With nothing under the pointer the
    // loop does not run and hovered stays -1.
    for (size_t i = 0; over && i < btns.size(); ++i)
        if (ButtonTemplate* b = btns[i].get(); b && b->gameObject() == over) hovered = static_cast<int>(i);
    // Alphas are rewritten only when the hovered swatch changes; _hovered is set first because
    // MarkCurrent reads it.
    if (hovered == _hovered) return;
    _hovered = hovered;
    MarkCurrent();
}
