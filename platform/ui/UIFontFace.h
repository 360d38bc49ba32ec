#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A TrueType font file loaded once for the run, with its metrics at any
// pixel size (the size is the height from the lowest descender to the
// highest ascender). Codepoints the font lacks are measured and drawn as '?'.
class UIFontFace {
public:
    ~UIFontFace();

    // The face of a font file, loaded on first use; null (logged once) when
    // the file cannot be read or is no font.
    static UIFontFace* Get(const std::string& path);

    const std::string& path() const { return _path; }
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Kerning(uint32_t left, uint32_t right, float pixelSize) const;
    // Distance from the baseline up to the top of the line, and down to its bottom (positive).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;

    // Pixel box of a glyph relative to the pen on the baseline, y down.
    void GlyphBox(uint32_t codepoint, float pixelSize, int& x0, int& y0, int& x1, int& y1) const;
    // Renders a glyph's coverage into an 8-bit buffer of w x h (stride in bytes).
    void RenderGlyph(uint32_t codepoint, float pixelSize, uint8_t* dst, int w, int h, int stride) const;

private:
    struct Impl;
    UIFontFace();
    uint32_t Resolve(uint32_t codepoint) const;
    std::string _path;
    std::vector<unsigned char> _data;
    std::unique_ptr<Impl> _impl;
};
