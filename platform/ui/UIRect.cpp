/*
 * Keeps a rectangle tied to its anchor targets and multiplies alpha down the object tree.
 * UpdateAnchors reads the current rectangle through worldRect, works out each side on its own and
 * hands the result to ApplyWorldRect, both supplied by subclasses. The updateAnchors mode decides
 * whether this also happens on enabling or on each Update.
 */
#include "platform/ui/UIRect.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIEventPass.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(UIRect)

void UIRect::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("leftAnchor", leftAnchor);
    r.Field("rightAnchor", rightAnchor);
    r.Field("bottomAnchor", bottomAnchor);
    r.Field("topAnchor", topAnchor);
    r.Field("updateAnchors", updateAnchors);
    r.Method("UpdateAnchors", &UIRect::UpdateAnchors);
}

void UIRect::Awake() { UIEventPass::EnsureRegistered(); }

void UIRect::OnEnable() {
    if (updateAnchors == AnchorUpdate::OnEnable && isAnchored()) UpdateAnchors();
}

// Runs in every mode, so OnStart anchors only here.
void UIRect::Start() {
    if (isAnchored()) UpdateAnchors();
}

void UIRect::Update() {
    if (updateAnchors == AnchorUpdate::OnUpdate && isAnchored()) UpdateAnchors();
}

// Walks the parents on each call and caches nothing, so an alpha change above shows at the next
// call.
float UIRect::finalAlpha() const {
    float a = GetAlpha();
    GameObject* go = gameObject();
    if (!go) return a;
    // A widget also fades with a panel on its own object.
    if (GetType().IsSubclassOf(UIWidget::StaticType()))
        for (auto& c : go->components())
            if (c->GetType().IsSubclassOf(UIPanel::StaticType())) a *= static_cast<UIPanel*>(c.get())->alpha;
    // Own alpha 0.5 under a panel at 0.5 and a widget at 0.8 gives 0.2.
    for (GameObject* up = go->parentObject(); up; up = up->parentObject())
        for (auto& c : up->components())
            if (c->GetType().IsSubclassOf(UIRect::StaticType())) a *= static_cast<UIRect*>(c.get())->GetAlpha();
    return a;
}

UIRect* UIRect::parentRect() const {
    GameObject* parent = gameObject() ? gameObject()->parentObject() : nullptr;
    return parent ? parent->GetComponentInParent<UIRect>() : nullptr;
}

bool UIRect::isAnchored() const {
    return leftAnchor.isSet() || rightAnchor.isSet() || bottomAnchor.isSet() || topAnchor.isSet();
}

// A widget takes precedence over a panel on the same object. A plain object gives a rectangle
// without size, so an anchor's relative part has no effect on it.
Rect UIRect::AnchorRectOf(const Transform* target) {
    if (!target) return {};
    GameObject* go = target->gameObject();
    if (auto* w = go->GetComponent<UIWidget>()) return w->worldRect();
    if (auto* p = go->GetComponent<UIPanel>()) return p->worldRect();
    Vector3 pos = target->position();
    return {pos.x, pos.y, 0, 0};
}

namespace {
// With edges 100 and 300, relative 0.5 and absolute -10 give 190. Relative values outside 0 to 1
// reach beyond the target. A side that is not set keeps its current place, so anchoring only one
// side stretches the rectangle instead of moving it.
float Side(const UIAnchor& a, float lo, float hi, float current) {
    if (!a.isSet()) return current;
    return Mathf::LerpUnclamped(lo, hi, a.relative) + static_cast<float>(a.absolute);
}
}  // namespace

void UIRect::UpdateAnchors() {
    Rect cur = worldRect();
    auto sideOf = [](const UIAnchor& a) { return AnchorRectOf(a.target.get()); };
    Rect l = sideOf(leftAnchor), r = sideOf(rightAnchor), b = sideOf(bottomAnchor), t = sideOf(topAnchor);
    float xMin = Side(leftAnchor, l.xMin(), l.xMax(), cur.xMin());
    float xMax = Side(rightAnchor, r.xMin(), r.xMax(), cur.xMax());
    float yMin = Side(bottomAnchor, b.yMin(), b.yMax(), cur.yMin());
    float yMax = Side(topAnchor, t.yMin(), t.yMax(), cur.yMax());
    // Crossed sides collapse to zero size at the left or bottom edge, so no negative size reaches
    // ApplyWorldRect.
    if (xMax < xMin) xMax = xMin;
    if (yMax < yMin) yMax = yMin;
    ApplyWorldRect(Rect::MinMaxRect(xMin, yMin, xMax, yMax));
}

void UIRect::SetAnchor(Transform* target) {
    // The arrays below share this order: left, right, bottom, top.
    UIAnchor* sides[] = {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor};
    if (!target) {
        for (UIAnchor* a : sides) *a = UIAnchor{};
        return;
    }
    Rect cur = worldRect();
    Rect t = AnchorRectOf(target);
    float rel[] = {0, 1, 0, 1};
    float edge[] = {t.xMin(), t.xMax(), t.yMin(), t.yMax()};
    float mine[] = {cur.xMin(), cur.xMax(), cur.yMin(), cur.yMax()};
    for (int i = 0; i < 4; ++i) {
        sides[i]->target = target;
        sides[i]->relative = rel[i];
        // Stores the present gap in whole pixels: against a target spanning 0 to 200, a rectangle
        // from 20 to 150 gets 20 on the left and -50 on the right. Fractions are rounded, so the
        // next UpdateAnchors may shift an edge by up to half a pixel.
        sides[i]->absolute = static_cast<int32_t>(std::lround(mine[i] - edge[i]));
    }
}
