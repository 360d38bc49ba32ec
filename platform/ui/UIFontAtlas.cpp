/*
 * Renders each glyph once per face, size and codepoint, packs it into the last page and caches
 * where it went. Reserve moves the pen that GetGlyph relies on, and earlier pages are never filled
 * further.
 */
#include "platform/ui/UIFontAtlas.h"

#include "platform/ui/UIFontFace.h"

namespace {
constexpr int kPadding = 1;
}

UIFontAtlas& UIFontAtlas::Shared() {
    static UIFontAtlas atlas;
    return atlas;
}

// Shelf packing: glyphs fill rows left to right; a full page starts a new one.
bool UIFontAtlas::Reserve(int w, int h, int& x, int& y) {
    // Refused before the pen moves, since a glyph this large would not fit even on an empty page.
    if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
    if (_pages.empty()) _pages.push_back(std::make_shared<UIImage>(kPageSize, kPageSize, 1));
    // The row test comes before the page test because starting a row moves _penY down.
    if (_penX + w + kPadding > kPageSize) {
        _penX = 0;
        _penY += _rowHeight + kPadding;
        _rowHeight = 0;
    }
    if (_penY + h + kPadding > kPageSize) {
        _pages.push_back(std::make_shared<UIImage>(kPageSize, kPageSize, 1));
        _penX = _penY = _rowHeight = 0;
    }
    // The padding leaves an empty pixel between neighbours: a first glyph 10 wide sits at x 1, and
    // the next starts at 12.
    x = _penX + kPadding;
    y = _penY + kPadding;
    _penX += w + kPadding;
    if (h + kPadding > _rowHeight) _rowHeight = h + kPadding;
    return true;
}

const UIFontAtlas::Glyph& UIFontAtlas::GetGlyph(const UIFontFace* face, int pixelSize, uint32_t codepoint) {
    auto key = std::make_tuple(face, pixelSize, codepoint);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    Glyph g;
    if (face && pixelSize > 0) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        face->GlyphBox(codepoint, static_cast<float>(pixelSize), x0, y0, x1, y1);
        int w = x1 - x0, h = y1 - y0;
        int px = 0, py = 0;
        if (w > 0 && h > 0 && Reserve(w, h, px, py)) {
            // Reserve places glyphs only on the last page, so that is the one to draw into.
            UIImage& img = *_pages.back();
            face->RenderGlyph(codepoint, static_cast<float>(pixelSize), img.pixels.data() + py * kPageSize + px, w, h,
                              kPageSize);
            img.MarkChanged();
            g.page = static_cast<int>(_pages.size()) - 1;
            float inv = 1.0f / kPageSize;
            // Pixels divided by the page size: a bitmap 64 wide at x 256 gets u 0.25 and width
            // 0.0625.
            g.uv = Rect(px * inv, py * inv, w * inv, h * inv);
            g.left = static_cast<float>(x0);
            // The box has y pointing down from the baseline, so a y0 of -9 becomes a top of 9.
            g.top = static_cast<float>(-y0);
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
        }
    }
    // Blank or refused glyphs are cached too, with page -1. Map entries don't move, so the
    // returned reference survives later insertions.
    return _glyphs.emplace(key, g).first->second;
}
