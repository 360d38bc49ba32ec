#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class SkarvoProduct;
class UIButton;

// Two buttons over a selected front that switch it between left and right
// hinging. A front hinged right is the mirrored model: negative local x scale.
class HingeSelector : public Component {
    SKARVO_TYPE(HingeSelector, Component)

public:
    static HingeSelector* instance();

    Ref<UIButton> leftButton;
    Ref<UIButton> rightButton;

    SkarvoProduct* product() const { return _product.get(); }

    void Show(SkarvoProduct* target);
    void Hide();
    // One undo step each; nothing when the front already hangs that way.
    void ChooseLeft();
    void ChooseRight();

    // Mirrors `p` to that hinge side and moves what it carries with it.
    static void SetHingedRight(SkarvoProduct* p, bool right);
    static bool IsHingedRight(const SkarvoProduct* p);

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void Choose(bool right);
    void Place(SkarvoProduct* target);
    void EnableButtons(bool hingedRight);

    Ref<SkarvoProduct> _product;
};
