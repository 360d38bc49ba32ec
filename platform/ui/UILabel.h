#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Ref.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UITextLayout.h"
#include "platform/ui/UIWidget.h"

class UIFontFace;

// A text widget. Text may carry "[b]...[/b]" bold and "[color=NAME]...[/color]"
// colour markup (supportEncoding); coloured text keeps the label's alpha.
// Lines wrap at the widget's width, or at maxWidth when the label resizes
// freely; printedSize() is the size the text takes with the font's real
// metrics. Overflow decides what happens when the text does not fit:
// ShrinkContent lowers the font size until it does, ClampContent drops the
// lines below the widget, ResizeFreely sizes the widget to the text and
// ResizeHeight only its height.
class UILabel : public UIWidget {
    SKARVO_TYPE(UILabel, UIWidget)

public:
    enum class Alignment : int32_t { Automatic = 0, Left = 1, Center = 2, Right = 3 };
    enum class Overflow : int32_t { ShrinkContent = 0, ClampContent = 1, ResizeFreely = 2, ResizeHeight = 3 };

    // Automatic follows the pivot: left, centre or right.
    Alignment alignment = Alignment::Automatic;

    void Reflect(Reflector& r) override;
    void Awake() override;

    const std::string& text() const { return _text; }
    void SetText(const std::string& text);
    UIFont* font() const { return _font.get(); }
    void SetFont(UIFont* font);
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size);
    Overflow overflow() const { return _overflow; }
    void SetOverflow(Overflow overflow);
    int maxWidth() const { return _maxWidth; }
    void SetMaxWidth(int width);
    int maxLineCount() const { return _maxLineCount; }
    void SetMaxLineCount(int lines);
    int spacingY() const { return _spacingY; }
    void SetSpacingY(int spacing);
    bool supportEncoding() const { return _supportEncoding; }
    void SetSupportEncoding(bool on);

    // Size of the text as printed (after wrapping, shrinking and clamping).
    Vector2 printedSize();
    // The laid-out lines as printed.
    const UITextLayout& layout();
    // Font size after ShrinkContent.
    int printedFontSize();
    // Re-lays the text now (setters do this themselves).
    void ProcessText();

    void MakePixelPerfect() override;
    void Fill(UIDrawList& list, const UIDrawState& state) override;

protected:
    void OnResize() override;

private:
    void EnsureProcessed();
    UITextLayout LayoutAt(int size) const;

    std::string _text;
    Ref<UIFont> _font;
    int32_t _fontSize = 16;
    Overflow _overflow = Overflow::ShrinkContent;
    int32_t _maxWidth = 0;
    int32_t _maxLineCount = 0;
    int32_t _spacingY = 0;
    bool _supportEncoding = true;

    // Glyph quads of the last draw, reused while the layout, the rectangle and the alignment stay.
    struct GlyphQuad {
        Rect rect;
        Rect uv;
        int page = 0;
        bool colored = false;
        Color color;
    };
    void BuildGlyphQuads(const Rect& r);
    std::vector<GlyphQuad> _quads;
    std::string _printedText;
    Rect _quadsRect;
    Alignment _quadsAlignment = Alignment::Automatic;
    Pivot _quadsPivot = Pivot::Center;
    bool _quadsValid = false;

    UITextLayout _layout;
    const UIFontFace* _regularFace = nullptr;  // resolved with the layout
    const UIFontFace* _boldFace = nullptr;
    bool _dirty = true;
    bool _processing = false;
};
