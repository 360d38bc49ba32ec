/*
 * Checks the draw list that BuildDrawList makes from the live widgets: which quads appear, in what
 * order, and with what texture area, colour and clip. Quads refer to their textures by index into
 * the list, and text entries refer to a run of quads. The tests set widget fields directly and
 * build again without ticking the world, so each list has to reflect the widgets as they are at
 * that moment.
 */
#include "UITestFixture.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/AssetStore.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

namespace {

// Provides a 256 by 128 atlas with a plain sprite and a bordered one, plus helpers for placing
// sprites and panels. The uneven atlas size makes mixed-up axes show in the texture coordinates.
class UIDrawListTest : public UITest {
protected:
    UIDrawListTest() {
        atlas = world.assets().Create<UIAtlas>("icons");
        atlas->texturePath = "/icons.png";
        atlas->textureWidth = 256;
        atlas->textureHeight = 128;
        UISpriteData dot;
        dot.name = "dot";
        dot.x = 64;
        dot.y = 32;
        dot.width = 32;
        dot.height = 16;
        UISpriteData frame;
        frame.name = "frame";
        frame.width = 40;
        frame.height = 40;
        // Borders of 10 on a 40-pixel sprite leave a 20 by 20 centre to stretch.
        frame.borderLeft = frame.borderRight = frame.borderTop = frame.borderBottom = 10;
        atlas->sprites = {dot, frame};
    }
    // Takes the sprite by name; the name is looked up in the atlas when drawing, so a test can
    // change it afterwards.
    UISprite* Sprite(const std::string& name, const std::string& sprite, Vector2 corner, Vector2 size,
                     GameObject* parent = nullptr) {
        auto* s = AddWidget<UISprite>(name, corner, size, parent, false);
        s->atlas = atlas;
        s->spriteName = sprite;
        return s;
    }
    // Without a parent the panel goes directly under the fixture's root.
    GameObject* Panel(const std::string& name, int depth, GameObject* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, (parent ? parent : root)->transform());
        go->AddComponent<UIPanel>()->depth = depth;
        return go;
    }
    UIAtlas* atlas = nullptr;
};

TEST_F(UIDrawListTest, SpriteQuadCarriesItsAtlasRectangle) {
    UISprite* s = Sprite("Dot", "dot", {10, 20}, {32, 16});
    s->color = Color(0, 1, 0, 1);
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.quads.size(), 1u);
    const UIDrawList::Quad& q = list.quads[0];
    EXPECT_EQ(q.rect, Rect(10, 20, 32, 16));
    // The sprite's pixels divided by the atlas size: 64 / 256 and 32 / 128 for the corner, 32 /
    // 256 and 16 / 128 for the size.
    EXPECT_EQ(q.uv, Rect(0.25f, 0.25f, 0.125f, 0.125f));
    EXPECT_EQ(q.color, Color(0, 1, 0, 1));
    EXPECT_FALSE(q.clipped);
    ASSERT_EQ(list.textures.size(), 1u);
    EXPECT_EQ(list.textures[q.texture].path, "/icons.png");

    s->spriteName = "missing";  // an unknown sprite draws nothing
    EXPECT_TRUE(BuildDrawList().quads.empty());
}

TEST_F(UIDrawListTest, OrderFollowsPanelDepthThenWidgetDepth) {
    GameObject* front = Panel("Front", 5);
    GameObject* back = Panel("Back", 1);
    // Has the lowest widget depth of all but is still drawn last, because its panel's depth is
    // compared first.
    Sprite("F", "dot", {0, 0}, {1, 1}, front)->depth = -3;
    // Added before the two sprites of depth 1, so insertion order alone can't give the expected
    // result. Each sprite's x serves as its identity in the check below.
    Sprite("B2", "dot", {2, 0}, {1, 1}, back)->depth = 2;
    Sprite("B1", "dot", {1, 0}, {1, 1}, back)->depth = 1;
    Sprite("B1 later", "dot", {3, 0}, {1, 1}, back)->depth = 1;
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.quads.size(), 4u);
    std::vector<float> xs;
    for (const auto& q : list.quads)
        xs.push_back(q.rect.x);
    // Back panel first: the two sprites of depth 1 in the order they were added (x = 1, then 3),
    // then depth 2 (x = 2). The front panel's sprite (x = 0) ends the list.
    EXPECT_EQ(xs, (std::vector<float>{1, 3, 2, 0}));
    EXPECT_EQ(list.textures.size(), 1u);  // one atlas, shared
}

TEST_F(UIDrawListTest, ClippingPanelsNestAndHideWhatIsOutside) {
    GameObject* outer = Panel("Outer", 0);
    auto* op = outer->GetComponent<UIPanel>();
    op->clipping = true;
    op->clipRect = Rect(0, 0, 100, 100);
    GameObject* inner = Panel("Inner", 0, outer);
    inner->transform()->SetPosition({50, 50, 0});
    auto* ip = inner->GetComponent<UIPanel>();
    ip->clipping = true;
    // Relative to the panel, so with the panel at (50, 50) this covers 50 to 150 on both axes.
    ip->clipRect = Rect(0, 0, 100, 100);
    Sprite("Inside", "dot", {60, 60}, {10, 10}, inner);
    // Within the inner panel's own area but beyond the outer one's limit of 100, so only the
    // combined clip hides it.
    Sprite("Outside", "dot", {120, 120}, {10, 10}, inner);
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_TRUE(list.quads[0].clipped);
    // The overlap of 0 to 100 and 50 to 150 is 50 to 100, a 50 by 50 square.
    EXPECT_EQ(list.quads[0].clip, Rect(50, 50, 50, 50));
}

TEST_F(UIDrawListTest, AlphaMultipliesDownTheTree) {
    GameObject* panel = Panel("Panel", 0);
    panel->GetComponent<UIPanel>()->alpha = 0.5f;
    UIWidget* group = AddWidget("Group", {0, 0}, {10, 10}, panel, false);
    group->SetAlpha(0.5f);
    UISprite* s = Sprite("Dot", "dot", {0, 0}, {32, 16}, group->gameObject());
    s->color.a = 0.8f;
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.quads.size(), 1u);  // the plain group widget draws nothing itself
    // Panel, group and sprite multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.2f);
    EXPECT_FLOAT_EQ(s->color.a, 0.8f);  // the widget's own colour is left alone
    EXPECT_FLOAT_EQ(s->finalAlpha(), 0.2f);

    // A panel on the widget's own object fades it too.
    s->gameObject()->AddComponent<UIPanel>()->alpha = 0.5f;
    // The extra panel halves the result again, from 0.2 to 0.1. The draw list and finalAlpha()
    // must agree on it.
    EXPECT_FLOAT_EQ(BuildDrawList().quads[0].color.a, 0.1f);
    EXPECT_FLOAT_EQ(s->finalAlpha(), 0.1f);
}

TEST_F(UIDrawListTest, SlicedSpriteKeepsItsBorders) {
    UISprite* s = Sprite("Frame", "frame", {0, 0}, {200, 100});
    s->spriteType = UISprite::Type::Sliced;
    UIDrawList list = BuildDrawList();
    // A sliced sprite becomes a three by three grid of quads, starting at the bottom left, which
    // puts the centre at index 4.
    ASSERT_EQ(list.quads.size(), 9u);
    const UIDrawList::Quad& bottomLeft = list.quads[0];
    EXPECT_EQ(bottomLeft.rect, Rect(0, 0, 10, 10));
    // Bottom of the picture: v runs from 30/128 to 40/128.
    EXPECT_FLOAT_EQ(bottomLeft.uv.y, 30.0f / 128);
    EXPECT_FLOAT_EQ(bottomLeft.uv.yMax(), 40.0f / 128);
    const UIDrawList::Quad& middle = list.quads[4];
    // The corners keep their 10 pixels and the middle takes the rest: 200 - 20 = 180 by 100 - 20 =
    // 80.
    EXPECT_EQ(middle.rect, Rect(10, 10, 180, 80));
    // Leaves out only the centre quad; the eight around it remain.
    s->fillCenter = false;
    EXPECT_EQ(BuildDrawList().quads.size(), 8u);
}

TEST_F(UIDrawListTest, TexturesFromPixelsAndFiles) {
    auto* pixels = AddWidget<UITexture>("Pixels", {0, 0}, {4, 4}, nullptr, false);
    // Two by two pixels with four channels make 16 bytes.
    pixels->SetPixels(2, 2, 4, std::vector<uint8_t>(16, 255));
    auto* file = AddWidget<UITexture>("File", {10, 0}, {4, 4}, nullptr, false);
    file->texturePath = "/pictures/logo.png";
    auto* none = AddWidget<UITexture>("None", {20, 0}, {4, 4}, nullptr, false);
    EXPECT_FALSE(none->hasTexture());
    UIDrawList list = BuildDrawList();
    // The widget without a texture adds no quad.
    ASSERT_EQ(list.quads.size(), 2u);
    // A texture made from pixels is identified by its image, one from a file by its path.
    EXPECT_EQ(list.textures[list.quads[0].texture].image, pixels->image());
    EXPECT_EQ(list.textures[list.quads[1].texture].path, "/pictures/logo.png");
    EXPECT_EQ(pixels->textureWidth(), 2);
    pixels->MakePixelPerfect();
    // The widget was 4 wide and shrinks to the size of its texture.
    EXPECT_EQ(pixels->width(), 2);
}

// Labels reuse their glyph quads between frames; they still follow moves,
// new texts, alignment and fades.
TEST_F(UIDrawListTest, LabelGlyphsFollowMovesTextsAndAlignment) {
    auto* label = AddWidget<UILabel>("Caption", {100, 100}, {300, 40}, nullptr, false);
    label->SetText("Confirm");
    // Builds a fresh list and gives the x of the label's first glyph, found through the text
    // entry's firstQuad. It returns -1 when there is no text or no glyph, which the check against
    // 100 below turns into a failure.
    auto firstGlyphX = [] {
        UIDrawList list = BuildDrawList();
        return list.texts.empty() || list.texts[0].quadCount == 0 ? -1.0f : list.quads[list.texts[0].firstQuad].rect.x;
    };
    const float left = firstGlyphX();
    ASSERT_GE(left, 100);
    EXPECT_EQ(firstGlyphX(), left);  // an unchanged frame draws the same

    label->transform()->SetPosition({130, 100, 0});
    // Reused quads have to move along with the label: 30 to the right, like its position.
    EXPECT_FLOAT_EQ(firstGlyphX(), left + 30);
    label->alignment = UILabel::Alignment::Right;
    // The label is 300 wide and the text short, so aligning right moves the first glyph far over.
    EXPECT_GT(firstGlyphX(), left + 100);
    label->alignment = UILabel::Alignment::Left;
    label->SetText("OK");
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, "OK");
    // One quad for each of the two letters; quads left from "Confirm" would raise the count.
    EXPECT_EQ(list.texts[0].quadCount, 2);
    // Written straight to the field, so the next build has to notice the new alpha without being
    // told.
    label->color.a = 0.5f;
    EXPECT_FLOAT_EQ(BuildDrawList().quads.back().color.a, 0.5f);
}

}  // namespace
