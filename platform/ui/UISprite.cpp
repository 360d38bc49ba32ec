/*
 * Emits one atlas sprite as quads in the UI draw list. The atlas and sprite record are looked up
 * by name on every use, so nothing is cached here and a new atlas or name takes effect at the next
 * fill. A sprite that is not sliced, or has no borders, becomes one quad; otherwise up to nine
 * quads share one texture and tint.
 */
#include "platform/ui/UISprite.h"

#include "platform/render/UIDrawList.h"

SKARVO_DEFINE_TYPE(UISprite)

void UISprite::Reflect(Reflector& r) {
    UIWidget::Reflect(r);
    r.Field("atlas", atlas);
    r.Field("spriteName", spriteName);
    r.Field("spriteType", spriteType);
    r.Field("fillCenter", fillCenter);
}

const UISpriteData* UISprite::GetAtlasSprite() const {
    const UIAtlas* a = atlas.get();
    return a ? a->GetSprite(spriteName) : nullptr;
}

void UISprite::MakePixelPerfect() {
    if (const UISpriteData* s = GetAtlasSprite()) SetDimensions(s->width, s->height);
}

void UISprite::Fill(UIDrawList& list, const UIDrawState& state) {
    const UISpriteData* s = GetAtlasSprite();
    if (!s) return;
    const UIAtlas& a = *atlas.get();
    int tex = list.TextureForFile(a.fullTexturePath());
    Color c = color;
    // The inherited alpha replaces the colour's own alpha instead of multiplying it.
    c.a = state.alpha;
    Rect r = worldRect();
    Rect uv = a.UVRect(*s);
    if (spriteType != Type::Sliced || !s->hasBorder()) {
        list.AddQuad(state, UIDrawList::Kind::Image, r, uv, tex, c);
        return;
    }
    // Nine cells: columns left border / middle / right border, rows bottom / middle / top.
    float sx = r.width / static_cast<float>(width() > 0 ? width() : 1);
    // Converts border pixels to world units: a widget 200 wide covering 100 world units gives sx
    // 0.5, so a 10-pixel border takes 5. The fallback to 1 avoids dividing by zero.
    float sy = r.height / static_cast<float>(height() > 0 ? height() : 1);
    float xs[4] = {r.xMin(), r.xMin() + s->borderLeft * sx, r.xMax() - s->borderRight * sx, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + s->borderBottom * sy, r.yMax() - s->borderTop * sy, r.yMax()};
    float uw = s->width > 0 ? uv.width / s->width : 0, vh = s->height > 0 ? uv.height / s->height : 0;
    float us[4] = {uv.xMin(), uv.xMin() + s->borderLeft * uw, uv.xMax() - s->borderRight * uw, uv.xMax()};
    // v runs from the image's top down, so the screen's bottom row maps to the largest v.
    float vs[4] = {uv.yMax(), uv.yMax() - s->borderBottom * vh, uv.yMin() + s->borderTop * vh, uv.yMin()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            Rect cell = Rect::MinMaxRect(xs[col], ys[row], xs[col + 1], ys[row + 1]);
            // A missing border gives an empty cell, and a widget smaller than its two borders
            // gives a middle of negative size; neither is drawn.
            if (cell.width <= 0 || cell.height <= 0) continue;
            // vs falls as row rises, so the row's upper edge supplies the smaller v.
            Rect cuv = Rect::MinMaxRect(us[col], vs[row + 1], us[col + 1], vs[row]);
            list.AddQuad(state, UIDrawList::Kind::Image, cell, cuv, tex, c);
        }
}
