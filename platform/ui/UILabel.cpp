/*
 * Turns a label's text and settings into a layout, the layout into glyph quads, and the quads into
 * draw-list entries. Setters run ProcessText at once, while Reflect only marks the label dirty, so
 * the printed-size getters and Fill go through EnsureProcessed before they read the layout.
 * ProcessText may resize the widget and also drops the cached quads. Fill rebuilds those only when
 * it next draws, or when the rectangle, alignment or pivot has changed since.
 */
#include "platform/ui/UILabel.h"

#include <cmath>

#include "platform/render/UIDrawList.h"
#include "platform/ui/UIFontAtlas.h"
#include "platform/ui/UIFontFace.h"

SKARVO_DEFINE_TYPE(UILabel)

void UILabel::Reflect(Reflector& r) {
    UIWidget::Reflect(r);
    r.Field("text", _text);
    r.Field("font", _font);
    r.Field("fontSize", _fontSize);
    r.Field("alignment", alignment);
    r.Field("overflow", _overflow);
    r.Field("maxWidth", _maxWidth);
    r.Field("maxLineCount", _maxLineCount);
    r.Field("spacingY", _spacingY);
    r.Field("supportEncoding", _supportEncoding);
    r.Method("SetText", &UILabel::SetText);
    _dirty = true;  // fields may have been written
}

void UILabel::Awake() {
    UIWidget::Awake();
    ProcessText();
}

void UILabel::SetText(const std::string& text) {
    // Equal text is skipped only while the layout is current; when dirty, other fields may have
    // changed under the same text.
    if (text == _text && !_dirty) return;
    _text = text;
    ProcessText();
}

void UILabel::SetFont(UIFont* font) {
    _font = font;
    ProcessText();
}

void UILabel::SetFontSize(int size) {
    _fontSize = size < 1 ? 1 : size;
    ProcessText();
}

void UILabel::SetOverflow(Overflow overflow) {
    _overflow = overflow;
    ProcessText();
}

void UILabel::SetMaxWidth(int width) {
    _maxWidth = width < 0 ? 0 : width;
    ProcessText();
}

void UILabel::SetMaxLineCount(int lines) {
    _maxLineCount = lines < 0 ? 0 : lines;
    ProcessText();
}

void UILabel::SetSpacingY(int spacing) {
    _spacingY = spacing;
    ProcessText();
}

void UILabel::SetSupportEncoding(bool on) {
    _supportEncoding = on;
    ProcessText();
}

// Builds a layout for a trial size without touching the cached one, so ProcessText can try several
// sizes in turn.
UITextLayout UILabel::LayoutAt(int size) const {
    UITextLayout::Settings s;
    s.regular = _regularFace;
    s.bold = _boldFace;
    s.fontSize = size;
    s.markup = _supportEncoding;
    s.spacingY = _spacingY;
    s.maxLines = _maxLineCount;
    // With ResizeFreely the widget's width is a result of the layout, so wrapping at it would feed
    // the last result back in; _maxWidth is used instead.
    if (_overflow == Overflow::ResizeFreely)
        s.maxWidth = static_cast<float>(_maxWidth);
    else
        s.maxWidth = static_cast<float>(width());
    if (_overflow == Overflow::ClampContent) s.maxHeight = static_cast<float>(height());
    if (s.maxWidth <= 0 && _overflow != Overflow::ResizeFreely) s.maxWidth = 0.001f;  // zero width: one glyph per line
    return UITextLayout::Build(_text, s);
}

void UILabel::ProcessText() {
    // The SetDimensions calls below can lead back here through OnResize; the flag stops that
    // recursion.
    if (_processing) return;
    _processing = true;
    _dirty = false;
    _quadsValid = false;
    _regularFace = UIFont::FaceOf(_font.get(), false);
    _boldFace = UIFont::FaceOf(_font.get(), true);
    int size = _fontSize < 1 ? 1 : _fontSize;
    _layout = LayoutAt(size);
    // Steps down one size at a time with a full layout for each: if 20 is set and 17 is the first
    // that fits, four layouts are built. Size 1 is kept even when it does not fit. _fontSize stays
    // as set, so a later pass with more room can grow the text again; the 0.01 absorbs float
    // rounding.
    if (_overflow == Overflow::ShrinkContent) {
        while (size > 1 && (_layout.size.y > height() + 0.01f || _layout.size.x > width() + 0.01f)) {
            --size;
            _layout = LayoutAt(size);
        }
    } else if (_overflow == Overflow::ResizeFreely) {
        // Rounded up so that the whole-pixel widget is never smaller than its text: 80.2 becomes
        // 81.
        SetDimensions(static_cast<int>(std::ceil(_layout.size.x)), static_cast<int>(std::ceil(_layout.size.y)));
    } else if (_overflow == Overflow::ResizeHeight) {
        SetDimensions(width(), static_cast<int>(std::ceil(_layout.size.y)));
    }
    _processing = false;
}

// A resize from outside changes the wrapping and shrinking, so the text is laid out again; one
// made by ProcessText itself is ignored.
void UILabel::OnResize() {
    if (!_processing) ProcessText();
}

void UILabel::EnsureProcessed() {
    if (_dirty) ProcessText();
}

Vector2 UILabel::printedSize() {
    EnsureProcessed();
    return _layout.size;
}

// The reference is to the label's own cached layout, whose contents the next ProcessText replaces.
const UITextLayout& UILabel::layout() {
    EnsureProcessed();
    return _layout;
}

int UILabel::printedFontSize() {
    EnsureProcessed();
    return _layout.fontSize;
}

// The first pass sizes the widget to its text, wrapped at _maxWidth rather than at the current
// width. The second lays the text out under the restored overflow mode within those new
// dimensions.
void UILabel::MakePixelPerfect() {
    Overflow keep = _overflow;
    _overflow = Overflow::ResizeFreely;
    ProcessText();
    _overflow = keep;
    ProcessText();
}

namespace {
// Appends one code point as one to four bytes, six low bits to each continuation byte: 0x20AC
// gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

// Places each glyph in screen pixels and records the rectangle, alignment and pivot used, which
// Fill compares to decide on reuse. Needs a current layout and its resolved faces.
void UILabel::BuildGlyphQuads(const Rect& r) {
    _quads.clear();
    _printedText.clear();
    _quadsRect = r;
    _quadsAlignment = alignment;
    _quadsPivot = pivot;
    _quadsValid = true;
    const UIFontFace* regular = _regularFace;
    const UIFontFace* bold = _boldFace;
    // A block 40 high in a rectangle 100 high starts 30 below the top edge when po.y is 0.5, and
    // at the top edge when it is 1.
    Vector2 po = pivotOffset();
    Alignment align = alignment;
    if (align == Alignment::Automatic)
        align = po.x < 0.25f ? Alignment::Left : (po.x > 0.75f ? Alignment::Right : Alignment::Center);
    // The text block sits at the top, middle or bottom of the widget, like its pivot.
    float top = r.yMax() - (r.height - _layout.size.y) * (1.0f - po.y);
    float size = static_cast<float>(_layout.fontSize);
    UIFontAtlas& atlas = UIFontAtlas::Shared();
    for (size_t i = 0; i < _layout.lines.size(); ++i) {
        const UITextLayout::Line& line = _layout.lines[i];
        if (i > 0) _printedText += '\n';
        float x = r.xMin();
        if (align == Alignment::Center) x += (r.width - line.width) * 0.5f;
        if (align == Alignment::Right) x += r.width - line.width;
        for (const auto& g : line.glyphs) {
            // Added before the checks below, so the printed text also keeps characters that get no
            // quad, such as those without a face or an atlas page.
            AppendUtf8(_printedText, g.codepoint);
            const UIFontFace* face = g.bold && bold ? bold : regular;
            if (!face) continue;
            const UIFontAtlas::Glyph& gl = atlas.GetGlyph(face, _layout.fontSize, g.codepoint);
            if (gl.page < 0) continue;
            // y grows upwards, so the line's offset and the ascent are subtracted to reach the
            // baseline.
            float baseline = top - _layout.LineTop(static_cast<int>(i)) - face->Ascent(size);
            // Only the corner is rounded, to keep glyphs on whole pixels; width and height stay as
            // the atlas gives them.
            Rect q(std::round(x + g.x + gl.left), std::round(baseline + gl.top - gl.height), gl.width, gl.height);
            _quads.push_back({q, gl.uv, gl.page, g.colored, g.color});
        }
    }
}

void UILabel::Fill(UIDrawList& list, const UIDrawState& state) {
    EnsureProcessed();
    Rect r = worldRect();
    // Colour and alpha are not part of the cache check: they are applied below on each draw, so a
    // fade reuses the quads.
    if (!_quadsValid || !(r == _quadsRect) || alignment != _quadsAlignment || pivot != _quadsPivot) BuildGlyphQuads(r);
    Color c = color;
    c.a = state.alpha;

    UIDrawList::Text text;
    text.rect = r;
    text.fontSize = _layout.fontSize;
    text.color = c;
    text.text = _printedText;
    text.firstQuad = static_cast<int>(list.quads.size());
    UIFontAtlas& atlas = UIFontAtlas::Shared();
    // No stored quad has a negative page, so -1 forces a texture lookup for the first quad; after
    // that one is made only when the page changes.
    int lastPage = -1, texture = -1;
    for (const GlyphQuad& q : _quads) {
        if (q.page != lastPage) {
            lastPage = q.page;
            texture = list.TextureForImage(atlas.page(q.page));
        }
        Color glyph = c;
        // Markup colour replaces the label's colour, but its alpha is multiplied: 0.5 under a
        // label at 0.8 draws at 0.4.
        if (q.colored) glyph = Color(q.color.r, q.color.g, q.color.b, q.color.a * c.a);
        list.AddQuad(state, UIDrawList::Kind::Glyph, q.rect, q.uv, texture, glyph);
    }
    // Counted from the list's growth, so it matches what AddQuad really appended.
    text.quadCount = static_cast<int>(list.quads.size()) - text.firstQuad;
    list.texts.push_back(text);
}
