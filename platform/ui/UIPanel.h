#pragma once
#include <cstdint>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UIRect.h"

class UIWidget;

// Groups the widgets below it: its alpha multiplies theirs, its depth orders
// them against other panels, and with `clipping` it hides everything outside
// its clip rectangle (in its own transform space, shifted by clipOffset, which
// a scroll view moves opposite to the panel so the visible area stays put).
class UIPanel : public UIRect {
    SKARVO_TYPE(UIPanel, UIRect)

public:
    float alpha = 1;
    int32_t depth = 0;
    bool clipping = false;
    Rect clipRect{0, 0, 300, 300};
    Vector2 clipOffset;

    void Reflect(Reflector& r) override;

    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }

    // The clip area in the panel's own space (clipRect moved by clipOffset).
    Rect localClipRect() const;
    // The clip area in screen pixels.
    Rect worldClipRect() const;
    // The clip area for a clipping panel, the whole screen otherwise.
    Rect worldRect() const override;

    // Moves `target` (an object below the panel) by the least amount that
    // brings its widgets inside the clip area; false when nothing moved.
    bool ConstrainTargetToBounds(Transform* target);

    // Where `widget` may draw: the overlap of the clip areas of every
    // clipping panel above it. False when no panel clips it.
    static bool ClipFor(const UIWidget& widget, Rect& clip);

protected:
    void ApplyWorldRect(const Rect& rect) override;
};
