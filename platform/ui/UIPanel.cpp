/*
 * Works out the area a panel clips to, in its own space and in screen pixels, and fits both
 * anchors and content to it. localClipRect is the base: worldClipRect transforms it,
 * ConstrainTargetToBounds measures content against it, and ApplyWorldRect reverses the path to set
 * clipRect. ClipFor combines the areas of nested panels.
 */
#include "platform/ui/UIPanel.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"

SKARVO_DEFINE_TYPE(UIPanel)

void UIPanel::Reflect(Reflector& r) {
    UIRect::Reflect(r);
    r.Field("alpha", alpha);
    r.Field("depth", depth);
    r.Field("clipping", clipping);
    r.Field("clipRect", clipRect);
    r.Field("clipOffset", clipOffset);
}

Rect UIPanel::localClipRect() const {
    return {clipRect.x + clipOffset.x, clipRect.y + clipOffset.y, clipRect.width, clipRect.height};
}

Rect UIPanel::worldClipRect() const {
    Rect l = localClipRect();
    const Transform* t = transform();
    Vector3 a = t->TransformPoint({l.xMin(), l.yMin(), 0});
    Vector3 b = t->TransformPoint({l.xMax(), l.yMax(), 0});
    // A negative scale swaps the corners, so each edge is chosen by min and max.
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Rect UIPanel::worldRect() const {
    if (clipping) return worldClipRect();
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Takes clipOffset off again because localClipRect adds it: a local left edge of 50 with an offset
// of 20 stores 30. A panel that does not clip has no rectangle to move.
void UIPanel::ApplyWorldRect(const Rect& rect) {
    if (!clipping) return;
    const Transform* t = transform();
    Vector3 a = t->InverseTransformPoint({rect.xMin(), rect.yMin(), 0});
    Vector3 b = t->InverseTransformPoint({rect.xMax(), rect.yMax(), 0});
    clipRect = Rect::MinMaxRect(std::min(a.x, b.x) - clipOffset.x, std::min(a.y, b.y) - clipOffset.y,
                                std::max(a.x, b.x) - clipOffset.x, std::max(a.y, b.y) - clipOffset.y);
}

bool UIPanel::ConstrainTargetToBounds(Transform* target) {
    if (!target || !clipping) return false;
    Bounds b = UIMath::CalculateRelativeWidgetBounds(transform(), target);
    Rect area = localClipRect();
    Vector2 offset = UIMath::ConstrainOffset(b.min().xy(), b.max().xy(), area.position(),
                                             {area.xMax(), area.yMax()});
    // Moves shorter than about 0.001 units count as none.
    if (offset.sqrMagnitude() < 1e-6f) return false;
    // The offset is a direction, so it is transformed without the panel's position.
    Vector3 worldOffset = transform()->TransformVector({offset.x, offset.y, 0});
    target->SetPosition(target->position() + worldOffset);
    return true;
}

bool UIPanel::ClipFor(const UIWidget& widget, Rect& clip) {
    bool any = false;
    for (GameObject* go = widget.gameObject(); go; go = go->parentObject()) {
        auto* p = go->GetComponent<UIPanel>();
        if (!p || !p->clipping || !p->enabled()) continue;
        Rect r = p->worldClipRect();
        // The first panel found overwrites the caller's value and later ones narrow it: 0..100 and
        // 50..200 leave 50..100. Without a clipping panel, clip stays untouched.
        clip = any ? UIMath::Intersect(clip, r) : r;
        any = true;
    }
    return any;
}
