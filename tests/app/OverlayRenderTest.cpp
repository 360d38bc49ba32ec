/*
 * Draws interface widgets over a flat grey camera background and checks the colours read back from
 * the frame. SetUp builds the camera and the UI root, each test hangs widgets below that root,
 * ticks the world once, renders, and samples areas of the pixels the base fixture holds. Positions
 * count in pixels from the bottom left corner, for widgets and samples alike, so a widget's corner
 * and size tell directly where to sample.
 */
#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"

namespace {

// Widgets drawn over a plain grey camera: picture orientation for both pixel
// orders, text coverage and panel clipping, read back from the frame.
class OverlayRenderTest : public RenderFixture {
protected:
    // A skip in the base SetUp only returns from that function, so it has to be asked for here;
    // otherwise the code below would use a world that was never made.
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        GameObject* cam = world->CreateGameObject("Camera");
        auto* c = cam->AddComponent<Camera>();
        // Mid grey differs clearly from the pure colours, black and white the widgets use, so a
        // missing widget cannot pass for a drawn one.
        c->backgroundColor = Color(0.5f, 0.5f, 0.5f, 1);
        root = world->CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
    }
    // Makes a widget whose bottom left corner sits at the given point, under the UI root unless a
    // parent is named. The pivot matters: with it, corner (40, 40) and size (100, 100) cover 40 to
    // 140 both ways. Fractions of a size are cut off.
    template <class W>
    W* Widget(const std::string& name, Vector2 corner, Vector2 size, GameObject* parent = nullptr) {
        GameObject* go = world->CreateGameObject(name, (parent ? parent : root)->transform());
        go->transform()->SetPosition({corner.x, corner.y, 0});
        W* w = go->AddComponent<W>();
        w->pivot = UIWidget::Pivot::BottomLeft;
        w->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        return w;
    }
    // The tolerance of 0.06 is about 15 of 255 levels. Alpha is not compared.
    static bool Near(const Color& c, float r, float g, float b) {
        return std::fabs(c.r - r) < 0.06f && std::fabs(c.g - g) < 0.06f && std::fabs(c.b - b) < 0.06f;
    }
    GameObject* root = nullptr;
};

TEST_F(OverlayRenderTest, PicturesKeepTheirTopUpWhateverTheirRowOrder) {
    // Texture assets store the bottom row first: blue below red.
    Texture2D* asset = world->assets().Create<Texture2D>("TwoTone");
    asset->Resize(2, 2);
    // Row 0 is the bottom one here, so blue must end up in the lower half of the picture.
    asset->SetPixel(0, 0, Color(0, 0, 1));
    asset->SetPixel(1, 0, Color(0, 0, 1));
    asset->SetPixel(0, 1, Color(1, 0, 0));
    asset->SetPixel(1, 1, Color(1, 0, 0));
    // Without filtering or smaller levels, each texel stays a flat 50 by 50 pixel block and the
    // samples below meet no blended colours.
    asset->filter = false;
    asset->mipmaps = false;
    Widget<UITexture>("Asset", {40, 40}, {100, 100})->SetTexture(asset);
    // Kit pixels store the top row first: green above yellow.
    Widget<UITexture>("Pixels", {200, 40}, {100, 100})
        ->SetPixels(2, 2, 4, {0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255});
    world->Tick();
    ASSERT_TRUE(Render());
    Save("overlay_pictures");
    // The picture spans y 40 to 140 with its halves meeting at 90. This sample covers 114 to 126,
    // well inside the upper half; the one at 60 is in the lower.
    EXPECT_TRUE(Near(MeanAround({90, 120}, 6), 1, 0, 0));
    EXPECT_TRUE(Near(MeanAround({90, 60}, 6), 0, 0, 1));
    EXPECT_TRUE(Near(MeanAround({250, 120}, 6), 0, 1, 0));
    EXPECT_TRUE(Near(MeanAround({250, 60}, 6), 1, 1, 0));
    EXPECT_TRUE(Near(MeanAround({400, 60}, 6), 0.5f, 0.5f, 0.5f));  // the camera's background around them
    EXPECT_GE(Graphics::stats().overlayQuads, 2);
}

TEST_F(OverlayRenderTest, TextDrawsGlyphCoverageInItsColourAndPanelsClip) {
    auto* label = Widget<UILabel>("Title", {60, 220}, {400, 60});
    // The label's size may follow its text, so the area searched below is taken from worldRect
    // after the tick, not assumed to be 400 by 60.
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(48);
    label->color = Color(0, 0, 0, 1);
    label->SetText("Skarvo WWW");
    // A white square half outside its clipping panel.
    GameObject* panel = world->CreateGameObject("Clip", root->transform());
    auto* p = panel->AddComponent<UIPanel>();
    p->clipping = true;
    // The clip area spans x 400 to 500 and the square 450 to 550. So x 475 lies in the part that
    // is kept and 525 in the part cut off.
    p->clipRect = Rect(400, 40, 100, 100);
    p->depth = 1;
    auto* square = Widget<UITexture>("Square", {450, 40}, {100, 100}, panel);
    square->SetPixels(1, 1, 4, {255, 255, 255, 255});
    world->Tick();
    ASSERT_TRUE(Render());
    Save("overlay_text");

    Rect text(label->worldRect());
    int dark = 0;
    // Only red is tested, which is enough for black text on grey: the background is near 128, far
    // above the limit of 40. The index is not clamped, so the label must lie within the frame.
    for (int y = static_cast<int>(text.y); y < static_cast<int>(text.yMax()); ++y)
        for (int x = static_cast<int>(text.x); x < static_cast<int>(text.xMax()); ++x)
            if (pixels[(static_cast<size_t>(y) * kWidth + x) * 4] < 40) ++dark;
    EXPECT_GT(dark, 200);                                        // glyphs drawn in black
    EXPECT_LT(dark, static_cast<int>(text.width * text.height));  // but not as solid boxes

    EXPECT_TRUE(Near(MeanAround({475, 90}, 6), 1, 1, 1));    // inside the clip area
    EXPECT_TRUE(Near(MeanAround({525, 90}, 6), 0.5f, 0.5f, 0.5f));  // clipped away
}

}  // namespace
