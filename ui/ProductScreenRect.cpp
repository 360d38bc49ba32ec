/*
 * Projects the corners of a product's bounding box to the screen and compares the resulting
 * rectangles. The functions keep no state, and those with an `out` parameter write it only when
 * they return true.
 */
#include "ui/ProductScreenRect.h"

#include <algorithm>
#include <vector>

#include "core/Product.h"
#include "platform/math/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIWidget.h"

bool ProductScreenRect::Of(StandardConfigurator::Product* product, Camera& camera, Rect& out) {
    if (!product) return false;
    std::vector<MeshRenderer*> renderers = product->gameObject()->GetComponentsInChildren<MeshRenderer>();
    bool any = false;
    Bounds box;
    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled() || !r->mesh()) continue;
        // The first mesh replaces the default box, whose own place must not count.
        if (!any)
            box = r->bounds();
        else
            box.Encapsulate(r->bounds());
        any = true;
    }
    if (!any) return false;
    // The corners behind the camera have no place on the screen.
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool seen = false;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the signs: i = 5 gives +x, -y, +z.
        const Vector3 c =
            box.center + Vector3(i & 1 ? box.extents.x : -box.extents.x, i & 2 ? box.extents.y : -box.extents.y,
                                 i & 4 ? box.extents.z : -box.extents.z);
        const Vector3 s = camera.WorldToScreenPoint(c);
        if (s.z <= 0) continue;
        xMin = seen ? std::min(xMin, s.x) : s.x;
        yMin = seen ? std::min(yMin, s.y) : s.y;
        xMax = seen ? std::max(xMax, s.x) : s.x;
        yMax = seen ? std::max(yMax, s.y) : s.y;
        seen = true;
    }
    if (!seen) return false;
    // Not clipped to the screen, so it can reach past the edges.
    out = Rect::MinMaxRect(xMin, yMin, xMax, yMax);
    return true;
}

float ProductScreenRect::Overlap(const Rect& a, const Rect& b) {
    // For x spans 0–10 and 6–20 the width is 4. Apart, it is negative, and both sides are tested
    // because two negatives would multiply to a positive area.
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0 && h > 0 ? w * h : 0.0f;
}

bool ProductScreenRect::Shown(UIWidget* widget, Rect& out) {
    if (!widget || !widget->isVisible()) return false;
    out = widget->worldRect();
    return true;
}
