#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class SkarvoProduct;
class UIButton;
class UIWidget;

// Two arrow buttons beside the selected free-standing module that place a
// copy of it, with everything it carries, directly beside it when there is
// room. The buttons are widgets kept beside the module's place on the
// screen, on the side where each copy would appear, and off the panels.
class Duplicator : public Component {
    SKARVO_TYPE(Duplicator, Component)

public:
    enum class Side : int32_t { Left = 0, Right = 1 };

    static Duplicator* instance();

    Ref<UIButton> buttonLeft;
    Ref<UIButton> buttonRight;
    // Panels the buttons never cover while they show (the menu, the inspector).
    std::vector<Ref<UIWidget>> keepClearOf;

    SkarvoProduct* lastProduct() const { return _lastProduct.get(); }

    void UpdateShownState(SkarvoProduct* product);
    // The first product of the copy, or nullptr when there is no room on that side.
    SkarvoProduct* Spawn(Side side);
    SkarvoProduct* Spawn(SkarvoProduct* original, Side side);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    static bool Offered(SkarvoProduct* product);
    // The product's rectangle moved one width to that side, 0.01 smaller; false when it has no room there.
    static bool Free(SkarvoProduct* product, Side side);
    void PlaceButtons();
    // `at` moved out of the panels to keep clear of, towards `product`, and into the screen.
    Vector2 KeepClear(Vector2 at, Vector2 half, const Rect& product) const;
    bool OverPanel(Vector2 at, Vector2 half) const;

    Ref<SkarvoProduct> _lastProduct;
    Vector3 _lastPos;
};
