/*
 * Paints the widget as plain quads from back to front: shadow layers, frame, then fill, each
 * covering part of what came before. The order of the AddQuad calls is therefore what makes the
 * picture right.
 */
#include "ui/SolidWidget.h"

#include "platform/render/UIDrawList.h"
#include "platform/render/UIDrawState.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(SolidWidget)

void SolidWidget::Fill(UIDrawList& list, const UIDrawState& state) {
    Rect r = worldRect();
    // A few widening, fading layers read as a soft shadow, offset downwards.
    for (int i = shadow; i > 0; i -= 3) {
        // A shadow of 8 gives layers of 8, 5 and 2. The first reaches 8 below and 4 to each side,
        // and ends 2 short of the top. All share one faint alpha; their overlap darkens the shadow
        // towards the widget.
        float f = static_cast<float>(i);
        Rect s(r.x - f * 0.5f, r.y - f, r.width + f, r.height + f * 0.75f);
        Color c(0.12f, 0.14f, 0.16f, state.alpha * 0.02f);
        list.AddQuad(state, UIDrawList::Kind::Solid, s, Rect(0, 0, 1, 1), -1, c);
    }
    Color fill = color;
    // The state's alpha replaces the colour's own here, whereas the frame's alpha is multiplied by
    // it.
    fill.a = state.alpha;
    if (border > 0) {
        Color frame = borderColor;
        frame.a *= state.alpha;
        list.AddQuad(state, UIDrawList::Kind::Solid, r, Rect(0, 0, 1, 1), -1, frame);
        float b = static_cast<float>(border);
        // The frame was drawn as a full rectangle, so the fill is inset to leave its edge visible:
        // 100 by 40 with a border of 2 leaves 96 by 36.
        r = Rect(r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b);
    }
    list.AddQuad(state, UIDrawList::Kind::Solid, r, Rect(0, 0, 1, 1), -1, fill);
}

void SolidWidget::Reflect(Reflector& r) {
    UIWidget::Reflect(r);
    r.Field("shadow", shadow);
    r.Field("border", border);
    r.Field("borderColor", borderColor);
}
