/*
 * Turns text into positioned glyph lines. Decode first resolves UTF-8 and markup into a flat list
 * of characters carrying their own style, so the line breaker in Build never sees a tag. Build
 * then adds characters one at a time, with Measurer supplying advances and kerning, moves an
 * overflowing word to a new line, and finally drops excess lines and computes the printed size.
 * StripMarkup shares the tag matching with Decode but copies bytes and measures nothing.
 */
#include "platform/ui/UITextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIFontFace.h"

namespace {
struct Char {
    uint32_t cp;
    bool bold;
    bool colored = false;
    Color color;
};

struct NamedColor {
    const char* name;
    const char* html;
};
constexpr NamedColor kNamedColors[] = {
    {"black", "#000000"},   {"white", "#FFFFFF"},     {"grey", "#808080"},   {"gray", "#808080"},
    {"red", "#FF0000"},     {"green", "#008000"},     {"lime", "#00FF00"},   {"blue", "#0000FF"},
    {"cyan", "#00FFFF"},    {"lightblue", "#ADD8E6"}, {"yellow", "#FFFF00"}, {"orange", "#FFA500"},
    {"magenta", "#FF00FF"}, {"purple", "#800080"},    {"brown", "#A52A2A"},
};

// Consumes at least one byte, so callers looping on i make progress. For C3 A9, one extra byte is
// expected, the lead contributes 3, and (3 << 6) | 0x29 gives U+00E9. A malformed sequence yields
// U+FFFD and leaves the byte that broke it unread, to be decoded as the next character.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool TagAt(const std::string& s, size_t i, const char* tag) { return s.compare(i, std::char_traits<char>::length(tag), tag) == 0; }

// The length of a "[color=...]" tag at `i` that names a colour, else 0.
size_t ColorTagAt(const std::string& s, size_t i, Color& color) {
    constexpr size_t kOpen = 7;      // "[color="
    constexpr size_t kLongest = 16;  // of a name or "#RRGGBBAA"
    if (!TagAt(s, i, "[color=")) return 0;
    size_t end = s.find(']', i + kOpen);
    if (end == std::string::npos || end - i - kOpen > kLongest) return 0;
    if (!UITextLayout::ParseColor(s.substr(i + kOpen, end - i - kOpen), color)) return 0;
    return end - i + 1;
}

// Bold is a nesting count and colours are a stack, so closing an inner tag restores the outer
// style. A closing tag with nothing open is still swallowed.
std::vector<Char> Decode(const std::string& text, bool markup) {
    std::vector<Char> out;
    std::vector<Color> colors;
    int bold = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (markup && text[i] == '[') {
            if (TagAt(text, i, "[b]")) {
                ++bold;
                i += 3;
                continue;
            }
            if (TagAt(text, i, "[/b]")) {
                bold = std::max(0, bold - 1);
                i += 4;
                continue;
            }
            Color color;
            if (size_t length = ColorTagAt(text, i, color)) {
                colors.push_back(color);
                i += length;
                continue;
            }
            if (TagAt(text, i, "[/color]")) {
                if (!colors.empty()) colors.pop_back();
                i += 8;
                continue;
            }
        }
        uint32_t cp = DecodeUtf8(text, i);
        // Dropping the carriage return makes "\r\n" count as a single line break.
        if (cp == '\r') continue;
        out.push_back({cp, bold > 0, !colors.empty(), colors.empty() ? Color() : colors.back()});
    }
    return out;
}

class Measurer {
public:
    explicit Measurer(const UITextLayout::Settings& s) : _s(s) {}
    float Advance(const Char& c) const {
        const UIFontFace* f = Face(c.bold);
        // Without a face, each character is taken to be half the font size wide.
        return f ? f->Advance(c.cp, static_cast<float>(_s.fontSize)) : _s.fontSize * 0.5f;
    }
    float Kern(const UITextLayout::Glyph& prev, const Char& c) const {
        // Kerning pairs exist only within one face, so a switch between regular and bold gets
        // none.
        if (prev.bold != c.bold) return 0;
        const UIFontFace* f = Face(c.bold);
        return f ? f->Kerning(prev.codepoint, c.cp, static_cast<float>(_s.fontSize)) : 0;
    }
    // Recomputes every x and the width from zero. Needed after glyphs are moved between lines,
    // since their old positions and the old width belong to the line before the split.
    void Place(UITextLayout::Line& line) const {
        float x = 0;
        for (size_t i = 0; i < line.glyphs.size(); ++i) {
            auto& g = line.glyphs[i];
            if (i > 0) x += Kern(line.glyphs[i - 1], {g.codepoint, g.bold, false, {}});
            g.x = x;
            x += g.advance;
        }
        line.width = x;
    }

private:
    // Bold text falls back to the regular face when no bold one is set; the result is null if that
    // is missing too.
    const UIFontFace* Face(bool bold) const { return bold && _s.bold ? _s.bold : _s.regular; }
    // Held by reference, so the settings must outlive the Measurer.
    const UITextLayout::Settings& _s;
};

// An empty line accepts any glyph, so one wider than the limit still gets placed instead of
// breaking forever. The 0.01 absorbs float rounding.
bool Fits(const UITextLayout::Line& line, float extra, float maxWidth) {
    return maxWidth <= 0 || line.glyphs.empty() || line.width + extra <= maxWidth + 0.01f;
}

int LastSpace(const UITextLayout::Line& line) {
    for (int j = static_cast<int>(line.glyphs.size()) - 1; j >= 0; --j)
        if (line.glyphs[j].codepoint == ' ') return j;
    return -1;
}
}  // namespace

UITextLayout UITextLayout::Build(const std::string& text, const Settings& s) {
    UITextLayout out;
    out.fontSize = s.fontSize;
    out.spacingY = s.spacingY;
    if (text.empty()) return out;

    Measurer m(s);
    std::vector<Line>& lines = out.lines;
    lines.emplace_back();
    for (const Char& c : Decode(text, s.markup)) {
        if (c.cp == '\n') {
            lines.emplace_back();
            continue;
        }
        float a = m.Advance(c);
        float k = lines.back().glyphs.empty() ? 0 : m.Kern(lines.back().glyphs.back(), c);
        // The kerning against the previous glyph counts towards the fit, because it shifts the new
        // one.
        if (!Fits(lines.back(), k + a, s.maxWidth)) {
            if (c.cp == ' ') {  // the space itself becomes the break
                lines.emplace_back();
                continue;
            }
            Line next;
            Line& cur = lines.back();
            int brk = LastSpace(cur);
            // Splits at the last space, which ends up on neither line: when "e" overflows "ab cd",
            // brk is 2, "ab" stays and "cd" moves down to be joined by "e". With no space, next
            // stays empty and the word breaks before this character.
            if (brk >= 0) {
                next.glyphs.assign(cur.glyphs.begin() + brk + 1, cur.glyphs.end());
                cur.glyphs.resize(brk);
                while (!cur.glyphs.empty() && cur.glyphs.back().codepoint == ' ') cur.glyphs.pop_back();
                m.Place(cur);
                m.Place(next);
            }
            // This may reallocate the vector and invalidate cur, so the code below fetches the
            // line again through lines.back().
            lines.push_back(std::move(next));
            // The neighbour is now the last glyph of the moved word, or none, so the kerning is
            // worked out again.
            k = lines.back().glyphs.empty() ? 0 : m.Kern(lines.back().glyphs.back(), c);
            if (!Fits(lines.back(), k + a, s.maxWidth)) {  // the moved word alone is too long
                lines.emplace_back();
                k = 0;
            }
        }
        Line& line = lines.back();
        // The width before this glyph is the pen position, so it must be read before the next line
        // increases it.
        line.glyphs.push_back({c.cp, c.bold, line.width + k, a, c.colored, c.color});
        line.width += k + a;
    }

    size_t keep = lines.size();
    if (s.maxLines > 0) keep = std::min(keep, static_cast<size_t>(s.maxLines));
    if (s.maxHeight > 0) {
        float step = static_cast<float>(s.fontSize + s.spacingY);
        // The last line needs no spacing after it, hence the added spacingY: size 16, spacing 4
        // and height 56 give 60 / 20 = 3 lines, which take 3 * 16 + 2 * 4 = 56. A step of zero or
        // less disables this limit.
        size_t fit = step > 0 ? static_cast<size_t>(std::floor((s.maxHeight + s.spacingY + 0.01f) / step)) : keep;
        keep = std::min(keep, fit);
    }
    if (keep < lines.size()) {
        lines.resize(keep);
        out.truncated = true;
    }
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    int count = static_cast<int>(lines.size());
    out.size = {w, count ? static_cast<float>(count * s.fontSize + (count - 1) * s.spacingY) : 0.0f};
    return out;
}

// Bytes outside tags are copied unchanged, so multi-byte characters survive and a bracket that
// starts no known tag stays in the text. The parsed colour is discarded.
std::string UITextLayout::StripMarkup(const std::string& text) {
    std::string out;
    Color color;
    for (size_t i = 0; i < text.size();) {
        size_t colorTag = text[i] == '[' ? ColorTagAt(text, i, color) : 0;
        if (text[i] == '[' && TagAt(text, i, "[b]")) {
            i += 3;
        } else if (text[i] == '[' && TagAt(text, i, "[/b]")) {
            i += 4;
        } else if (colorTag) {
            i += colorTag;
        } else if (text[i] == '[' && TagAt(text, i, "[/color]")) {
            i += 8;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Names must match the table exactly, including case. An unknown name returns false with out
// untouched, which makes ColorTagAt report no tag and the text print literally.
bool UITextLayout::ParseColor(const std::string& name, Color& out) {
    if (!name.empty() && name[0] == '#') return Color::TryParseHtml(name.c_str(), out);
    for (const NamedColor& c : kNamedColors)
        if (name == c.name) return Color::TryParseHtml(c.html, out);
    return false;
}
