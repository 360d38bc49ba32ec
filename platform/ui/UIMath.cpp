/*
 * Stateless geometry helpers for the widgets: pivot fractions, the bounds of a widget tree,
 * rectangle overlap, and the shift that brings content back to an area.
 */
#include "platform/ui/UIMath.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

Vector2 UIMath::PivotOffset(UIWidget::Pivot pivot) {
    int i = static_cast<int>(pivot);
    if (i < 0 || i > 8) return {0.5f, 0.5f};
    // Pivots are numbered row by row from the top left: 5 gives x = 1 and y = 0.5, the middle of
    // the right side.
    float x = (i % 3) * 0.5f;
    float y = 1.0f - (i / 3) * 0.5f;
    return {x, y};
}

namespace {
void Collect(const Transform* relativeTo, const Transform* t, bool considerInactive, bool& any, Vector3& mn,
             Vector3& mx) {
    GameObject* go = t->gameObject();
    // An inactive object drops its whole subtree, while a disabled widget below drops only itself.
    if (!considerInactive && !go->activeSelf()) return;
    for (auto& c : go->components()) {
        auto* w = dynamic_cast<UIWidget*>(c.get());
        if (!w || (!considerInactive && !w->enabled())) continue;
        for (const Vector3& corner : w->worldCorners()) {
            Vector3 p = relativeTo->InverseTransformPoint(corner);
            // The first corner sets both ends, so the starting values of mn and mx do not stretch
            // the bounds.
            mn = any ? Vector3::Min(mn, p) : p;
            mx = any ? Vector3::Max(mx, p) : p;
            any = true;
        }
    }
    for (Transform* child : t->children()) Collect(relativeTo, child, considerInactive, any, mn, mx);
}
}  // namespace

Bounds UIMath::CalculateRelativeWidgetBounds(const Transform* relativeTo, const Transform* content,
                                             bool considerInactive) {
    if (!relativeTo || !content) return {};
    bool any = false;
    Vector3 mn, mx;
    Collect(relativeTo, content, considerInactive, any, mn, mx);
    Bounds b;
    if (any) b.SetMinMax(mn, mx);
    return b;
}

Rect UIMath::Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give size zero, not a negative one: 0..10 and 20..30 end as
    // 20..20.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

namespace {
float ConstrainAxis(float cMin, float cMax, float aMin, float aMax) {
    // Content larger than the area must cover it, so only a gap is closed: 80..380 over 50..250
    // moves by -30, while 0..300 stays.
    if (cMax - cMin > aMax - aMin) {
        if (cMin > aMin) return aMin - cMin;
        if (cMax < aMax) return aMax - cMax;
        return 0;
    }
    // Smaller content must lie inside: -20..80 in 0..200 moves by 20.
    if (cMin < aMin) return aMin - cMin;
    if (cMax > aMax) return aMax - cMax;
    return 0;
}
}  // namespace

Vector2 UIMath::ConstrainOffset(Vector2 contentMin, Vector2 contentMax, Vector2 areaMin, Vector2 areaMax) {
    return {ConstrainAxis(contentMin.x, contentMax.x, areaMin.x, areaMax.x),
            ConstrainAxis(contentMin.y, contentMax.y, areaMin.y, areaMax.y)};
}
