#pragma once
#include "platform/math/Bounds.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UIWidget.h"

class Transform;

// Geometry helpers of the widget kit.
class UIMath {
public:
    // x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top).
    static Vector2 PivotOffset(UIWidget::Pivot pivot);
    // The box around the widgets of `content` and its children, in the space
    // of `relativeTo`. Inactive objects and disabled widgets count only with
    // considerInactive. No widgets: an empty box at the origin.
    static Bounds CalculateRelativeWidgetBounds(const Transform* relativeTo, const Transform* content,
                                                bool considerInactive = false);
    // The box around the widgets of `content`, in its own space.
    static Bounds CalculateRelativeWidgetBounds(const Transform* content, bool considerInactive = false) {
        return CalculateRelativeWidgetBounds(content, content, considerInactive);
    }
    // Overlap of two rectangles (zero size when they do not overlap).
    static Rect Intersect(const Rect& a, const Rect& b);
    // The least move of [contentMin, contentMax] that puts it inside the area
    // or, when it is larger than the area, makes it cover the area.
    static Vector2 ConstrainOffset(Vector2 contentMin, Vector2 contentMax, Vector2 areaMin, Vector2 areaMax);
};
