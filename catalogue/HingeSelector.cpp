/*
 * Keeps a pair of buttons beside the selected product and mirrors that product when one is
 * clicked. Show stores the product, sets the button states and runs Place, which turns the
 * product's bounds into a world anchor and two offsets. Follow then projects those onto the
 * screen, and LateUpdate repeats it each frame, since the camera can move while the product stands
 * still. Both click handlers end in Choose, which applies the mirroring at once and records an
 * action that can swap it back and forth.
 */
#include "catalogue/HingeSelector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/SkarvoProduct.h"
#include "core/ActionCommand.h"
#include "core/RuntimeUndo.h"
#include "platform/math/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(HingeSelector)

using StandardConfigurator::ActionCommand;
using StandardConfigurator::RuntimeUndo;

HingeSelector* HingeSelector::instance() {
    return ClassInstance<HingeSelector>::get();
}

void HingeSelector::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("leftButton", leftButton);
    r.Field("rightButton", rightButton);
    r.Field("currentCaption", currentCaption);
    r.Field("choiceCaption", choiceCaption);
    r.Method("ChooseLeft", &HingeSelector::ChooseLeft);
    r.Method("ChooseRight", &HingeSelector::ChooseRight);
    r.Method("Hide", &HingeSelector::Hide);
}

// Either button may be unset, here and in the rest of the class. The object starts hidden and
// waits for Show.
void HingeSelector::Awake() {
    ClassInstance<HingeSelector>::Set(this);
    if (UIButton* b = leftButton.get()) b->onClick.AddListener([this] { ChooseLeft(); });
    if (UIButton* b = rightButton.get()) b->onClick.AddListener([this] { ChooseRight(); });
    Hide();
}

void HingeSelector::OnDestroy() {
    ClassInstance<HingeSelector>::Forget(this);
}

// The sign of the local x scale is the only record of the side, so there is no separate flag to
// keep in step. A null product counts as hinged left.
bool HingeSelector::IsHingedRight(const SkarvoProduct* p) {
    return p && p->transform()->localScale().x < 0;
}

void HingeSelector::SetHingedRight(SkarvoProduct* p, bool right) {
    if (!p) return;
    Vector3 scale = p->transform()->localScale();
    // Taking the magnitude first keeps the product's size and makes repeated calls harmless: 1.2
    // becomes -1.2 for right, and stays -1.2 if right is set again.
    scale.x = right ? -std::fabs(scale.x) : std::fabs(scale.x);
    p->transform()->SetLocalScale(scale);
    // Comes after the new scale is set, so that attached things are moved to suit the mirrored
    // product.
    p->UpdateAttachedPositions(true);
}

void HingeSelector::EnableButtons(bool hingedRight) {
    // The side it hangs on now takes no click and reads as chosen.
    auto mark = [this](UIButton* b, bool current) {
        if (!b) return;
        b->SetEnabled(!current);
        if (UILabel* caption = b->gameObject()->GetComponentInChildren<UILabel>())
            caption->color = current ? currentCaption : choiceCaption;
    };
    mark(leftButton.get(), !hingedRight);
    mark(rightButton.get(), hingedRight);
}

void HingeSelector::Show(SkarvoProduct* target) {
    _product = target;
    if (!target) {
        Hide();
        return;
    }
    // Shown first: a button switched off while hidden would keep its old look.
    gameObject()->SetActive(true);
    EnableButtons(IsHingedRight(target));
    Place(target, true);
    Follow();
}

// Takes the anchor and offsets from the product as it stands now. `warn` is true only from Show,
// so a product without renderers is not logged again each time it moves; it gets its own position
// as anchor and fixed offsets.
void HingeSelector::Place(SkarvoProduct* target, bool warn) {
    _placedAt = target->transform()->position();
    std::vector<MeshRenderer*> renderers = target->gameObject()->GetComponentsInChildren<MeshRenderer>();
    if (renderers.empty()) {
        if (warn) Log::Warning("Could not find renderers on selected product", this);
        _anchor = _placedAt;
        _leftAt = {-80, 100, 0};
        _rightAt = {80, 100, 0};
        return;
    }
    Bounds box = renderers.front()->bounds();
    for (MeshRenderer* r : renderers)
        box.Encapsulate(r->bounds());
    // Top front centre of the product, the buttons near its top corners.
    _anchor = {box.center.x, box.max().y, box.min().z};
    const float width = box.size().x;
    // Half the width in millimetres less an inset of 50, but at least 80 from the centre. A
    // product 0.6 m wide gives -250 and 250; one 0.2 m wide would give 50 and so gets 80.
    _leftAt = {std::min(width * -500 + 50, -80.0f), 100, 0};
    _rightAt = {std::max(width * 500 - 50, 80.0f), 100, 0};
}

void HingeSelector::LateUpdate() {
    SkarvoProduct* p = _product.get();
    if (!p || !p->gameObject()->activeInHierarchy()) {
        Hide();
        return;
    }
    // Only a changed position has the bounds gathered again; a camera move needs no more than
    // Follow.
    if (!(p->transform()->position() == _placedAt)) Place(p, false);
    Follow();
}

void HingeSelector::Follow() {
    Camera* camera = Camera::main();
    if (!camera) return;
    const Transform* view = camera->transform();
    const Vector3 centre = camera->WorldToScreenPoint(_anchor);
    UIButton* buttons[2] = {leftButton.get(), rightButton.get()};
    Vector3 places[2];
    // The pair's extent on screen, to keep both buttons whole near its edges.
    float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int i = 0; i < 2; ++i) {
        UIButton* b = buttons[i];
        if (!b) continue;
        const bool right = i == 1;
        // Millimetres to metres, applied along the camera's own right and up, so the offsets keep
        // their direction on screen from whatever angle the product is seen.
        const Vector3 at = offset(right) * 0.001f;
        Vector3 s = camera->WorldToScreenPoint(_anchor + view->right() * at.x + view->up() * at.y);
        // Seen from afar the corners close in: the buttons still stand apart, above the front.
        if (const UIWidget* w = b->gameObject()->GetComponent<UIWidget>()) {
            const Rect r = w->worldRect();
            // Half the button plus 4 pixels: buttons 100 wide stay at least 54 from the anchor on
            // either side, which leaves 8 pixels between them.
            const float apart = r.width * 0.5f + 4;
            s.x = right ? std::max(s.x, centre.x + apart) : std::min(s.x, centre.x - apart);
            s.y = std::max(s.y, centre.y + r.height * 0.5f + 8);
            lo = std::min(lo, s.x - r.width * 0.5f);
            hi = std::max(hi, s.x + r.width * 0.5f);
            bottom = std::min(bottom, s.y - r.height * 0.5f);
            top = std::max(top, s.y + r.height * 0.5f);
        }
        places[i] = s;
    }
    const float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    // One shift serves both buttons, so their spacing survives: a left edge at -30 moves the pair
    // 30 to the right. If neither button has a widget, the starting extents fail both tests and
    // the shift is zero.
    const float dx = lo < 0 ? -lo : (hi > width ? width - hi : 0);
    const float dy = bottom < 0 ? -bottom : (top > height ? height - top : 0);
    for (int i = 0; i < 2; ++i)
        if (buttons[i]) buttons[i]->transform()->SetPosition({places[i].x + dx, places[i].y + dy, 0});
}

void HingeSelector::Hide() {
    gameObject()->SetActive(false);
}

void HingeSelector::ChooseLeft() {
    Choose(false);
}

void HingeSelector::ChooseRight() {
    Choose(true);
}

// Choosing the side already in use stops before anything is recorded, so no empty undo step
// arises.
void HingeSelector::Choose(bool right) {
    EnableButtons(right);
    SkarvoProduct* p = _product.get();
    if (!p || IsHingedRight(p) == right) return;
    SetHingedRight(p, right);
    Ref<SkarvoProduct> target = p;
    Ref<HingeSelector> self = this;
    // Holds the side last applied, shared by all runs of the action. The mirroring is already done
    // here, so after choosing right the first run turns the product left and the next one right
    // again.
    auto flip = std::make_shared<bool>(right);
    auto swap = std::make_shared<ActionCommand>([target, self, flip] {
        *flip = !*flip;
        SetHingedRight(target.get(), *flip);
        HingeSelector* s = self.get();
        // The selector may show another product by the time the step runs, and then its buttons
        // must stay as they are.
        if (s && s->_product.get() == target.get()) s->EnableButtons(*flip);
    });
    swap->description = SkarvoProduct::StepName(p, "UNDO_STEP_HINGE", "change the hinge side of #");
    RuntimeUndo::Record(swap);
}
