#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

class UIFontFace;

// Text broken into lines with the real advances and kerning of its fonts.
// With markup, "[b]" ... "[/b]" switch to the bold face and
// "[color=NAME]" ... "[/color]" (a colour name or "#RRGGBB[AA]") colour the
// text between them; both may nest and take no room. A colour tag that
// names no colour is printed as it stands. Lines break at '\n' and, with a
// width limit, at the last space that keeps the line within it (a word
// longer than the limit is broken between characters).
class UITextLayout {
public:
    struct Glyph {
        uint32_t codepoint = 0;
        bool bold = false;
        float x = 0;        // pen position from the line's left edge
        float advance = 0;
        bool colored = false;  // inside a colour tag: `color` replaces the label's own
        Color color;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
    };
    struct Settings {
        const UIFontFace* regular = nullptr;
        const UIFontFace* bold = nullptr;
        int fontSize = 16;
        float maxWidth = 0;    // 0: no wrapping
        bool markup = true;
        int spacingY = 0;      // extra pixels between lines
        int maxLines = 0;      // 0: no limit
        float maxHeight = 0;   // 0: no limit; lines that do not fit are dropped
    };

    std::vector<Line> lines;
    Vector2 size;              // printed size: widest line x the height of all lines
    int fontSize = 0;
    int spacingY = 0;
    bool truncated = false;    // lines were dropped by maxLines or maxHeight

    static UITextLayout Build(const std::string& text, const Settings& settings);
    // The text without markup tags.
    static std::string StripMarkup(const std::string& text);
    // The colour a colour tag names: a name (lightblue, red, ...) or "#RRGGBB[AA]".
    static bool ParseColor(const std::string& name, Color& out);
    // Distance from the top of the text to the top of line i.
    float LineTop(int i) const { return static_cast<float>(i * (fontSize + spacingY)); }
};
