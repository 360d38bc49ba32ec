/*
 * Loads font files through stb_truetype and answers metric and drawing queries in pixels. Get
 * keeps the faces in a cache by path and owns them, so callers hold plain pointers and must not
 * delete them. The glyph queries share one path: Resolve picks the codepoint to use, stb answers
 * in font units or pixels, and the scale for the pixel size is worked out anew on each call.
 */
#include "platform/ui/UIFontFace.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/system/Log.h"

struct UIFontFace::Impl {
    stbtt_fontinfo info;
};

UIFontFace::UIFontFace() : _impl(std::make_unique<Impl>()) {}
UIFontFace::~UIFontFace() = default;

UIFontFace* UIFontFace::Get(const std::string& path) {
    static std::map<std::string, std::unique_ptr<UIFontFace>> faces;
    // Remembers paths that failed, so later calls neither open the file nor log again; a file that
    // turns up later in the run is not noticed.
    static std::set<std::string> failed;
    if (auto it = faces.find(path); it != faces.end()) return it->second.get();
    if (failed.count(path)) return nullptr;

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<UIFontFace> face(new UIFontFace());
    face->_path = path;
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must be in
    // the face before stbtt_InitFont and stay unchanged after it.
    face->_data = std::move(data);
    // A file that did not open gives no bytes; the -1 sends it down the same failure path without
    // handing stb an empty buffer.
    int offset = face->_data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->_data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->_impl->info, face->_data.data(), offset)) {
        failed.insert(path);
        Log::Warning("Font file could not be read: " + path);
        return nullptr;
    }
    UIFontFace* ptr = face.get();
    faces[path] = std::move(face);
    return ptr;
}

uint32_t UIFontFace::Resolve(uint32_t codepoint) const {
    // Glyph index 0 is the font's "missing glyph".
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0 ? codepoint : '?';
}

float UIFontFace::Advance(uint32_t codepoint, float pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(Resolve(codepoint)), &advance, &bearing);
    return advance * stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
}

float UIFontFace::Kerning(uint32_t left, uint32_t right, float pixelSize) const {
    // Both sides are resolved first, so the pair matches the glyphs that are drawn.
    int k = stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(Resolve(left)),
                                          static_cast<int>(Resolve(right)));
    return k * stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
}

float UIFontFace::Ascent(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &ascent, &descent, &gap);
    return ascent * stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
}

float UIFontFace::Descent(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_impl->info, &ascent, &descent, &gap);
    // stb gives the descent as a negative number below the baseline: -400 units at a scale of 0.02
    // become 8 pixels.
    return -descent * stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
}

void UIFontFace::GlyphBox(uint32_t codepoint, float pixelSize, int& x0, int& y0, int& x1, int& y1) const {
    float scale = stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
    stbtt_GetCodepointBitmapBox(&_impl->info, static_cast<int>(Resolve(codepoint)), scale, scale, &x0, &y0, &x1,
                                &y1);
}

void UIFontFace::RenderGlyph(uint32_t codepoint, float pixelSize, uint8_t* dst, int w, int h, int stride) const {
    // The same scale as in GlyphBox, so a buffer sized x1 - x0 by y1 - y0 from there fits the
    // glyph.
    float scale = stbtt_ScaleForPixelHeight(&_impl->info, pixelSize);
    stbtt_MakeCodepointBitmap(&_impl->info, dst, w, h, stride, scale, scale, static_cast<int>(Resolve(codepoint)));
}
