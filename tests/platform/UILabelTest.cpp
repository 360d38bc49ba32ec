/*
 * Checks how labels measure, wrap, fit, colour and draw their text. Setting text, size or overflow
 * mode on a label changes the layout it reports, and with the resizing modes also the size of the
 * widget itself. Most checks compare one label with another instead of naming pixel widths, so
 * they do not depend on the exact font. The drawing tests build a draw list from the scene and
 * follow a text entry to its quads and on to the texture they use.
 */
#include <cmath>

#include "UITestFixture.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIFontFace.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITextLayout.h"
#include "platform/ui/UIWidget.h"

namespace {

class UILabelTest : public UITest {
protected:
    // The 10 by 10 size is only a starting value, because ResizeFreely fits the widget to its
    // text. The labels overlap when a test makes several, which does not matter for measuring.
    UILabel* FreeLabel(const std::string& text, int size = 20) {
        auto* l = AddWidget<UILabel>("Label", {100, 500}, {10, 10}, nullptr, false);
        l->pivot = UIWidget::Pivot::TopLeft;
        l->SetOverflow(UILabel::Overflow::ResizeFreely);
        l->SetFontSize(size);
        l->SetText(text);
        return l;
    }
};

TEST_F(UILabelTest, TheDefaultFontsAreThere) {
    ASSERT_NE(UIFont::FaceOf(nullptr, false), nullptr);
    ASSERT_NE(UIFont::FaceOf(nullptr, true), nullptr);
    // A null font selects the defaults, and regular and bold must be two different faces, or bold
    // text would measure like regular text.
    EXPECT_NE(UIFont::FaceOf(nullptr, false), UIFont::FaceOf(nullptr, true));
}

TEST_F(UILabelTest, PrintedSizeFollowsTheFontMetrics) {
    float narrow = FreeLabel("iiiiiiii")->printedSize().x;
    float wide = FreeLabel("WWWWWWWW")->printedSize().x;
    // Both strings have eight characters, so a fixed advance would make them equally wide.
    EXPECT_GT(wide, narrow * 2);  // proportional, not a fixed advance per character

    UILabel* label = FreeLabel("Hello", 20);
    Vector2 at20 = label->printedSize();
    // One line is exactly as high as the font size, 20 here and 40 after the change. The width
    // scales along with it, give or take a pixel.
    EXPECT_EQ(at20.y, 20);
    label->SetFontSize(40);
    EXPECT_NEAR(label->printedSize().x, at20.x * 2, 1.0f);
    EXPECT_EQ(label->printedSize().y, 40);
    // The widget follows its text.
    EXPECT_EQ(label->width(), static_cast<int>(std::ceil(label->printedSize().x)));
    EXPECT_EQ(label->height(), 40);
}

TEST_F(UILabelTest, BoldMarkupIsWiderAndItsTagsTakeNoRoom) {
    float regular = FreeLabel("Antal: 12")->printedSize().x;
    float bold = FreeLabel("[b]Antal: 12[/b]")->printedSize().x;
    EXPECT_GT(bold, regular + 2);
    EXPECT_FLOAT_EQ(FreeLabel("[b][/b]Antal: 12")->printedSize().x, regular);
    // Only the part inside the tags is bold, so the width must fall strictly between the
    // all-regular and the all-bold text.
    float mixed = FreeLabel("[b]Vnr:[/b] 12")->printedSize().x;
    EXPECT_GT(mixed, FreeLabel("Vnr: 12")->printedSize().x);
    EXPECT_LT(mixed, FreeLabel("[b]Vnr: 12[/b]")->printedSize().x);

    UILabel* literal = FreeLabel("[b]Antal: 12[/b]");
    literal->SetSupportEncoding(false);
    EXPECT_GT(literal->printedSize().x, bold);  // the tags are printed
}

TEST_F(UILabelTest, LinesWrapAtTheWidthAndAtLineBreaks) {
    // 400 pixels hold 25 lines of 16, so the width alone decides where this text breaks and the
    // clamping cuts nothing off.
    auto* l = AddWidget<UILabel>("Label", {0, 0}, {120, 400}, nullptr, false);
    l->SetOverflow(UILabel::Overflow::ClampContent);
    l->SetFontSize(16);
    l->SetText("the quick brown fox jumps over the lazy dog");
    const UITextLayout& layout = l->layout();
    ASSERT_GT(layout.lines.size(), 2u);
    for (const auto& line : layout.lines) {
        // The small margin allows for rounding in the summed float advances.
        EXPECT_LE(line.width, 120.01f);
        ASSERT_FALSE(line.glyphs.empty());
        EXPECT_NE(line.glyphs.front().codepoint, static_cast<uint32_t>(' '));  // breaks swallow the space
    }
    EXPECT_EQ(l->printedSize().y, 16.0f * layout.lines.size());

    // The empty line between the two breaks counts as a line of its own: "one", "two", "", "four".
    l->SetText("one\ntwo\n\nfour");
    EXPECT_EQ(l->layout().lines.size(), 4u);

    l->SetText("Supercalifragilisticexpialidocious");  // longer than the width: broken inside the word
    EXPECT_GT(l->layout().lines.size(), 1u);
    for (const auto& line : l->layout().lines) EXPECT_LE(line.width, 120.01f);
}

TEST_F(UILabelTest, OverflowModes) {
    const std::string text = "a fairly long text that needs a few lines to fit";
    auto* clamp = AddWidget<UILabel>("Clamp", {0, 0}, {100, 40}, nullptr, false);
    clamp->SetOverflow(UILabel::Overflow::ClampContent);
    clamp->SetText(text);
    EXPECT_EQ(clamp->layout().lines.size(), 2u);  // two 16-pixel lines fit in 40
    EXPECT_TRUE(clamp->layout().truncated);

    auto* shrink = AddWidget<UILabel>("Shrink", {0, 0}, {100, 40}, nullptr, false);
    shrink->SetOverflow(UILabel::Overflow::ShrinkContent);
    shrink->SetText(text);
    // The size was never set, so 16 is the default the label starts from; shrinking lowers the
    // printed size until the text fits the 40 pixels of height.
    EXPECT_LT(shrink->printedFontSize(), 16);
    EXPECT_LE(shrink->printedSize().y, 40);

    // Starts lower than a single line to show that the height grows with the text while the width
    // stays at 100.
    auto* tall = AddWidget<UILabel>("Tall", {0, 0}, {100, 10}, nullptr, false);
    tall->SetOverflow(UILabel::Overflow::ResizeHeight);
    tall->SetText(text);
    EXPECT_EQ(tall->width(), 100);
    EXPECT_EQ(tall->height(), static_cast<int>(tall->printedSize().y));
    EXPECT_GT(tall->height(), 40);

    auto* free = AddWidget<UILabel>("Free", {0, 0}, {10, 10}, nullptr, false);
    free->SetOverflow(UILabel::Overflow::ResizeFreely);
    // The cap makes a freely growing label wrap: its width may not pass 150, so the rest of the
    // text goes onto further lines.
    free->SetMaxWidth(150);
    free->SetText(text);
    EXPECT_LE(free->width(), 150);
    EXPECT_GT(free->layout().lines.size(), 1u);
}

TEST_F(UILabelTest, DrawsGlyphQuadsFromTheFontAtlas) {
    GameObject* holder = world.CreateGameObject("Panel", root->transform());
    holder->AddComponent<UIPanel>()->alpha = 0.5f;
    auto* l = AddWidget<UILabel>("Label", {100, 100}, {300, 40}, holder, false);
    l->SetOverflow(UILabel::Overflow::ClampContent);
    l->SetFontSize(20);
    l->SetText("Hi [b]there[/b]");
    l->color = Color(1, 0, 0, 0.8f);

    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.texts.size(), 1u);
    const UIDrawList::Text& text = list.texts[0];
    EXPECT_EQ(text.text, "Hi there");
    // "Hi there" has 8 characters, and all but the space get a quad. The markup tags appear
    // neither in the text nor among the quads.
    EXPECT_EQ(text.quadCount, 7);  // the space has no bitmap
    for (int i = 0; i < text.quadCount; ++i) {
        // All texts share one quad array; a text owns the run of quadCount entries that starts at
        // firstQuad.
        const UIDrawList::Quad& q = list.quads[text.firstQuad + i];
        EXPECT_EQ(q.kind, UIDrawList::Kind::Glyph);
        // The alphas of label and panel multiply: 0.8 * 0.5 = 0.4.
        EXPECT_FLOAT_EQ(q.color.a, 0.4f);
        ASSERT_GE(q.texture, 0);
        const auto& tex = list.textures[q.texture];
        ASSERT_NE(tex.image, nullptr);
        EXPECT_EQ(tex.image->channels, 1);
        // Glyphs sit inside the label's rectangle.
        EXPECT_GE(q.rect.xMin(), 99);
        EXPECT_LE(q.rect.xMax(), 400);
        EXPECT_GE(q.rect.yMin(), 100 - 1);
        EXPECT_LE(q.rect.yMax(), 140 + 1);
    }
    // Letters left to right; the page holds rendered coverage where the first glyph is.
    EXPECT_LT(list.quads[text.firstQuad].rect.x, list.quads[text.firstQuad + 1].rect.x);
    const UIDrawList::Quad& first = list.quads[text.firstQuad];
    const UIImage& page = *list.textures[first.texture].image;
    // The uv values are fractions of the page, so multiplying by its size gives the pixel at the
    // middle of the glyph. For an "H" the crossbar runs there, so the coverage can't be zero. The
    // index works row by row with one byte per pixel.
    int px = static_cast<int>(first.uv.center().x * page.width);
    int py = static_cast<int>(first.uv.center().y * page.height);
    EXPECT_GT(page.pixels[py * page.width + px], 0);
}

// Colour tags colour their glyphs (under the label's alpha) and take no room;
// one that names no colour is printed as it stands.
TEST_F(UILabelTest, ColourMarkupColoursItsGlyphs) {
    EXPECT_FLOAT_EQ(FreeLabel("[color=lightblue]Done[/color] ok")->printedSize().x,
                    FreeLabel("Done ok")->printedSize().x);
    EXPECT_EQ(UITextLayout::StripMarkup("[color=#FF000080][b]a[/b][/color]b"), "ab");
    // The unknown colour keeps its opening tag as text, but the closing tag is still removed.
    EXPECT_EQ(UITextLayout::StripMarkup("[color=chartreuse]a[/color]"), "[color=chartreuse]a");

    GameObject* holder = world.CreateGameObject("Panel", root->transform());
    holder->AddComponent<UIPanel>()->alpha = 0.5f;
    auto* l = AddWidget<UILabel>("Label", {100, 100}, {400, 40}, holder, false);
    l->SetOverflow(UILabel::Overflow::ClampContent);
    l->color = Color(1, 1, 1, 1);
    // A closing tag returns to the enclosing colour, not to the label's: "d" is light blue again
    // after the red "c", and "e" is back to white.
    l->SetText("a[color=lightblue]b[color=#FF0000]c[/color]d[/color]e[color=nope]");
    UIDrawList list = BuildDrawList();
    const UIDrawList::Text* text = nullptr;
    // The labels measured at the top of the test are still in the world and drawn too, so the text
    // is looked up by its beginning.
    for (const UIDrawList::Text& t : list.texts)
        if (t.text.rfind("abcde", 0) == 0) text = &t;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "abcde[color=nope]");
    const UIDrawList::Quad* q = &list.quads[text->firstQuad];
    const Color white(1, 1, 1, 0.5f), lightBlue = Color::FromBytes(0xAD, 0xD8, 0xE6, 0x80), red(1, 0, 0, 0.5f);
    // One colour for each of a, b, c, d, e and the "[" of the tag that is printed. Alpha 0x80 is
    // 128 / 255, about 0.502, which the tolerance accepts as the panel's 0.5.
    const Color expected[] = {white, lightBlue, red, lightBlue, white, white};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(q[i].color.r, expected[i].r, 0.01f);
        EXPECT_NEAR(q[i].color.g, expected[i].g, 0.01f);
        EXPECT_NEAR(q[i].color.b, expected[i].b, 0.01f);
        EXPECT_NEAR(q[i].color.a, expected[i].a, 0.01f);
    }
}

TEST_F(UILabelTest, MissingFontFileStillMeasures) {
    auto* font = world.assets().Create<UIFont>("broken");
    // Neither file can be opened. The label must still report a width so that layouts hold
    // together, but without glyph images it adds no quads.
    font->regularPath = "/nonexistent/font.ttf";
    font->boldPath = "/nonexistent/font-bold.ttf";
    UILabel* l = FreeLabel("abc");
    l->SetFont(font);
    EXPECT_GT(l->printedSize().x, 0);
    EXPECT_EQ(BuildDrawList().quads.size(), 0u);
}

}  // namespace
