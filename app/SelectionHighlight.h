#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class MeshRenderer;
class World;

namespace StandardConfigurator {
class Product;
}

// Shows which product a click selected (the one the inspector, or the
// clicked-product eraser, holds) with everything it carries, tinted in the
// accent colour; the product under the mouse, or the one being dragged, in
// a lighter version of it; a dragged one that cannot be dropped where it is, in red.
class SelectionHighlight : public Component {
    SKARVO_TYPE(SelectionHighlight, Component)

public:
    Color selectedColor{0.035f, 0.412f, 0.855f, 0.38f};  // the accent, #0969DA
    Color hoverColor{0.329f, 0.682f, 1.0f, 0.22f};       // a lighter accent, #54AEFF
    Color blockedColor{0.812f, 0.133f, 0.180f, 0.45f};   // the danger red, #CF222E

    void Reflect(Reflector& r) override;
    void LateUpdate() override;
    void OnDisable() override;

    // The selected product: the one the product inspector shows, else the one last clicked.
    static StandardConfigurator::Product* Selected(World& world);

    // The product under the pointer now, or the one being dragged.
    StandardConfigurator::Product* hovered() const { return _hovered.get(); }
    // Whether the dragged product is shown as blocked.
    bool blocked() const { return _blocked; }

private:
    StandardConfigurator::Product* FindHovered();
    void Tint(StandardConfigurator::Product* product, const Color& color, std::vector<Ref<MeshRenderer>>& out);
    void ClearTints();

    Ref<StandardConfigurator::Product> _hovered;
    bool _blocked = false;
    std::vector<Ref<MeshRenderer>> _tinted;
};
