#pragma once
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class SkarvoProduct;
class UIButton;

// Two buttons over a selected front that switch it between left and right
// hinging. A front hinged right is the mirrored model: negative local x scale.
// The buttons stand near the front's top corners in the room, offsets in
// millimetres, and follow that place on the screen every frame.
class HingeSelector : public Component {
    SKARVO_TYPE(HingeSelector, Component)

public:
    static HingeSelector* instance();

    Ref<UIButton> leftButton;
    Ref<UIButton> rightButton;
    // Caption colours: on the button of the side the front hangs on now (shown
    // in the button's disabled colour, as the chosen one) and on the other.
    Color currentCaption = Color(1, 1, 1, 1);
    Color choiceCaption = Color::FromBytes(0x1f, 0x23, 0x28);

    SkarvoProduct* product() const { return _product.get(); }
    // The top front centre of the shown product (world metres).
    const Vector3& anchor() const { return _anchor; }
    // A button's offset from the anchor: millimetres to the screen's right and up.
    const Vector3& offset(bool rightButton) const { return rightButton ? _rightAt : _leftAt; }

    void Show(SkarvoProduct* target);
    void Hide();
    // One undo step each; nothing when the front already hangs that way.
    void ChooseLeft();
    void ChooseRight();

    // Mirrors `p` to that hinge side and moves what it carries with it.
    static void SetHingedRight(SkarvoProduct* p, bool right);
    static bool IsHingedRight(const SkarvoProduct* p);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    void Choose(bool right);
    void Place(SkarvoProduct* target, bool warn);
    void Follow();
    void EnableButtons(bool hingedRight);

    Ref<SkarvoProduct> _product;
    Vector3 _anchor;
    Vector3 _leftAt;
    Vector3 _rightAt;
    // Where the product stood when the anchor was taken.
    Vector3 _placedAt;
};
