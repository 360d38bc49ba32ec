/*
 * Keeps a widget's size, derives its rectangles from size, pivot and transform, and gathers the
 * widgets of the scene for drawing. CollectInDrawOrder walks each outermost root, carrying alpha,
 * clip area and panel depth downwards, then sorts the result. BuildDrawList filters that list and
 * lets each remaining widget fill the draw list in order, so later entries are added after earlier
 * ones.
 */
#include "platform/ui/UIWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/render/UIDrawList.h"
#include "platform/render/UIDrawState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"

SKARVO_DEFINE_TYPE(UIWidget)

void UIWidget::Reflect(Reflector& r) {
    UIRect::Reflect(r);
    r.Field("color", color);
    r.Field("pivot", pivot);
    r.Field("width", _width);
    r.Field("height", _height);
    r.Field("depth", depth);
    r.Field("raycastTarget", raycastTarget);
    r.Field("keepAspectRatio", keepAspectRatio);
    r.Field("aspectRatio", aspectRatio);
    r.Method("MakePixelPerfect", &UIWidget::MakePixelPerfect);
}

// With an aspect ratio in force the height follows: ratio 2 and width 100 give height 50. OnResize
// runs only when the resulting size differs, after both fields are stored.
void UIWidget::SetWidth(int w) {
    w = std::max(w, 0);
    int h = _height;
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0)
        h = static_cast<int>(std::lround(w / aspectRatio));
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

// The mirror of SetWidth: here the width is derived, as height times ratio.
void UIWidget::SetHeight(int h) {
    h = std::max(h, 0);
    int w = _width;
    if (keepAspectRatio != AspectRatioSource::Free && aspectRatio > 0)
        w = static_cast<int>(std::lround(h * aspectRatio));
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

// Sets both sides as given, without applying aspectRatio; negative sizes become 0.
void UIWidget::SetDimensions(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    OnResize();
}

Vector2 UIWidget::pivotOffset() const { return UIMath::PivotOffset(pivot); }

// The pivot is the local origin, so a 100 x 40 widget with pivot offset (0.5, 0.5) spans -50 to 50
// and -20 to 20.
Rect UIWidget::localRect() const {
    Vector2 po = pivotOffset();
    float w = static_cast<float>(_width), h = static_cast<float>(_height);
    return {-po.x * w, -po.y * h, w, h};
}

// The order is fixed: (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin).
std::array<Vector3, 4> UIWidget::worldCorners() const {
    Rect r = localRect();
    const Transform* t = transform();
    return {t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMin(), r.yMax(), 0}),
            t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0})};
}

// The axis-aligned bounds of the four corners; for a rotated widget this is larger than the widget
// itself.
Rect UIWidget::worldRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool UIWidget::isVisible() const { return isActiveAndEnabled() && finalAlpha() > 0.001f; }

UIPanel* UIWidget::panel() const { return gameObject()->GetComponentInParent<UIPanel>(); }

void UIWidget::ApplyWorldRect(const Rect& rect) {
    Transform* t = transform();
    Vector3 scale = t->lossyScale();
    // Divides the world size by the scale, so a rect 200 wide at scale 0.5 needs a width of 400.
    // Mirrored scales count by magnitude, and one near zero is taken as 1 to avoid a huge
    // quotient.
    float sx = std::fabs(scale.x) > 1e-6f ? std::fabs(scale.x) : 1.0f;
    float sy = std::fabs(scale.y) > 1e-6f ? std::fabs(scale.y) : 1.0f;
    SetDimensions(static_cast<int>(std::lround(rect.width / sx)), static_cast<int>(std::lround(rect.height / sy)));
    Vector2 po = pivotOffset();
    Vector3 pos = t->position();
    // Puts the pivot at its share of the rect and keeps z. This comes from the unrounded rect,
    // while the dimensions were rounded to whole units.
    t->SetPosition({rect.xMin() + po.x * rect.width, rect.yMin() + po.y * rect.height, pos.z});
}

namespace {
// Collects items parent before child; the later stable sort relies on that order for ties.
struct Walk {
    struct Item {
        UIWidget::DrawEntry entry;
        int panelDepth;
        int depth;
    };
    std::vector<Item> items;

    // One pass down the tree carrying what the objects above contribute:
    // their alpha, the overlap of their clip areas and the nearest panel's depth.
    void Visit(GameObject* go, float inherited, bool clipped, Rect clip, int panelDepth) {
        // An inactive object hides its whole subtree.
        if (!go->activeSelf()) return;
        float own = 1, panels = 1;
        bool hasPanel = false;
        for (auto& c : go->components()) {
            const TypeInfo& type = c->GetType();
            if (!type.IsSubclassOf(UIRect::StaticType())) continue;
            auto* rect = static_cast<UIRect*>(c.get());
            // Two products are kept: own, from every rect here, goes to the children, while panels
            // applies to widgets on this same object. Widgets sharing an object therefore do not
            // dim each other.
            own *= rect->GetAlpha();
            if (!type.IsSubclassOf(UIPanel::StaticType())) continue;
            auto* panel = static_cast<UIPanel*>(rect);
            panels *= panel->alpha;
            // The first panel on an object decides the depth, replacing the inherited one instead
            // of adding to it.
            if (!hasPanel) panelDepth = panel->depth;
            hasPanel = true;
            if (panel->clipping && panel->enabled()) {
                Rect r = panel->worldClipRect();
                clip = clipped ? UIMath::Intersect(clip, r) : r;
                clipped = true;
            }
        }
        // A second loop, because a panel may be listed after a widget on the same object and must
        // be accounted for first.
        for (auto& c : go->components()) {
            if (!c->GetType().IsSubclassOf(UIWidget::StaticType()) || !c->isActiveAndEnabled()) continue;
            auto* w = static_cast<UIWidget*>(c.get());
            // For example, widget alpha 0.5 under a panel of 0.8 on the same object, with 0.5
            // inherited, gives 0.2.
            UIWidget::DrawEntry e{w, w->GetAlpha() * panels * inherited, clipped, clip};
            items.push_back({e, panelDepth, w->depth});
        }
        for (Transform* child : go->transform()->children())
            Visit(child->gameObject(), inherited * own, clipped, clip, panelDepth);
    }
};
}  // namespace

std::vector<UIWidget::DrawEntry> UIWidget::CollectInDrawOrder() {
    World* world = World::CurrentOrNull();
    if (!world) return {};
    Walk walk;
    for (UIRoot* root : world->FindObjectsOfType<UIRoot>()) {
        GameObject* parent = root->gameObject()->parentObject();
        if (parent && parent->GetComponentInParent<UIRoot>()) continue;  // nested roots are walked by their outer root
        // Whatever lies above the root still counts.
        float inherited = 1;
        for (GameObject* up = parent; up; up = up->parentObject())
            for (auto& c : up->components())
                if (c->GetType().IsSubclassOf(UIRect::StaticType())) inherited *= static_cast<UIRect*>(c.get())->GetAlpha();
        walk.Visit(root->gameObject(), inherited, false, {}, 0);
    }
    // Panel depth outranks widget depth: depth 9 in panel 0 comes before depth 0 in panel 1. Equal
    // pairs keep tree order, which is why the sort must be stable.
    std::stable_sort(walk.items.begin(), walk.items.end(), [](const Walk::Item& a, const Walk::Item& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        return a.depth < b.depth;
    });
    std::vector<DrawEntry> out;
    out.reserve(walk.items.size());
    for (const Walk::Item& i : walk.items) out.push_back(i.entry);
    return out;
}

// Fully transparent and clipped-away widgets are included, since only BuildDrawList filters those
// out.
std::vector<UIWidget*> UIWidget::ListInDrawOrder() {
    std::vector<UIWidget*> out;
    for (const DrawEntry& e : CollectInDrawOrder()) out.push_back(e.widget);
    return out;
}

UIDrawList BuildDrawList() {
    UIDrawList list;
    for (const UIWidget::DrawEntry& e : UIWidget::CollectInDrawOrder()) {
        // The same threshold as isVisible; a change should be made in both.
        if (e.alpha <= 0.001f) continue;
        if (e.clipped && !e.clip.Overlaps(e.widget->worldRect())) continue;  // scrolled out of view
        UIDrawState state;
        state.alpha = e.alpha;
        state.clipped = e.clipped;
        state.clip = e.clip;
        e.widget->Fill(list, state);
    }
    return list;
}
