#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/UIImage.h"

class UIFontFace;

// Glyph bitmaps of every face and size the labels use, rendered on first use
// into 8-bit coverage pages of kPageSize x kPageSize. A renderer uploads each
// page (UIImage, 1 channel) and uploads it again when its version changes.
class UIFontAtlas {
public:
    static constexpr int kPageSize = 1024;

    struct Glyph {
        int page = -1;     // -1: nothing to draw (space)
        Rect uv;           // in the page, 0..1, v from the top row down
        float left = 0;    // from the pen to the bitmap's left edge
        float top = 0;     // from the baseline up to the bitmap's top edge
        float width = 0;   // bitmap size in pixels
        float height = 0;
    };

    static UIFontAtlas& Shared();

    const Glyph& GetGlyph(const UIFontFace* face, int pixelSize, uint32_t codepoint);
    int pageCount() const { return static_cast<int>(_pages.size()); }
    std::shared_ptr<const UIImage> page(int i) const { return _pages[i]; }

private:
    bool Reserve(int w, int h, int& x, int& y);

    std::map<std::tuple<const UIFontFace*, int, uint32_t>, Glyph> _glyphs;
    std::vector<std::shared_ptr<UIImage>> _pages;
    int _penX = 0, _penY = 0, _rowHeight = 0;
};
