// The cheap frame drawn while the view moves: the scene at a lower resolution,
// filtered up to the window's size with its edges smoothed, looks like the
// full frame, only softer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/GLRenderBackend.h"
#include "platform/render/Graphics.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/window/Screen.h"

namespace {

class InteractiveFrameTest : public RenderFixture {
protected:
    // One frame for the screen (not a render target), read back.
    std::vector<uint8_t> ScreenFrame(float scale, bool smooth, int samples) {
        auto* gl = dynamic_cast<GLRenderBackend*>(&Graphics::backend());
        gl->options.renderScale = scale;
        gl->options.smoothEdges = smooth;
        gl->options.samples = samples;
        gl->options.ambientOcclusion = samples > 1;
        gl->options.progressive = false;
        Screen::Set(kWidth, kHeight, 96);
        Graphics::RenderFrame();
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(Graphics::backend().ReadPixels(nullptr, 0, 0, kWidth, kHeight, rgba));
        return rgba;
    }
};

TEST_F(InteractiveFrameTest, LowerResolutionWithSmoothedEdgesMatchesTheFullFrame) {
    ASSERT_TRUE(LoadRoom());
    std::vector<uint8_t> full = ScreenFrame(1.0f, false, 4);
    std::vector<uint8_t> cheap = ScreenFrame(0.5f, true, 1);
    ASSERT_EQ(full.size(), cheap.size());
    ASSERT_EQ(full.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    // Every 8x8 block has about the same colour: the picture is whole, filtered up, not a corner of it.
    double worst = 0, sum = 0;
    int blocks = 0;
    for (int by = 0; by < kHeight / 8; ++by)
        for (int bx = 0; bx < kWidth / 8; ++bx) {
            double a = 0, b = 0;
            for (int y = by * 8; y < by * 8 + 8; ++y)
                for (int x = bx * 8; x < bx * 8 + 8; ++x) {
                    size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
                    a += full[i] + full[i + 1] + full[i + 2];
                    b += cheap[i] + cheap[i + 1] + cheap[i + 2];
                }
            double d = std::fabs(a - b) / (64 * 3);
            worst = std::max(worst, d);
            sum += d;
            ++blocks;
        }
    EXPECT_LT(sum / blocks, 6.0);
    EXPECT_LT(worst, 90.0);
    // Plain lower resolution without smoothing takes the same path.
    std::vector<uint8_t> scaled = ScreenFrame(0.5f, false, 1);
    EXPECT_EQ(scaled.size(), full.size());
}

// A full frame is read back from its multisampled buffer; a picture drawn for a file or a
// mail in between must not take its place.
TEST_F(InteractiveFrameTest, ScreenFrameReadsBackTheSameAfterAPictureIsDrawn) {
    ASSERT_TRUE(LoadRoom());
    std::vector<uint8_t> full = ScreenFrame(1.0f, false, 4);
    std::vector<uint8_t> picture;
    ASSERT_TRUE(FrameCapture::Capture(kWidth / 2, kHeight / 2, picture));
    std::vector<uint8_t> again;
    ASSERT_TRUE(Graphics::backend().ReadPixels(nullptr, 0, 0, kWidth, kHeight, again));
    EXPECT_TRUE(again == full);
    // A corner reads as the same pixels of the whole frame.
    std::vector<uint8_t> corner;
    ASSERT_TRUE(Graphics::backend().ReadPixels(nullptr, 10, 100, 50, 80, corner));
    ASSERT_EQ(corner.size(), 50u * 80 * 4);
    for (int y = 0; y < 80; y += 13)
        EXPECT_EQ(corner[(y * 50 + 7) * 4], full[((100 + y) * kWidth + 17) * 4]) << "row " << y;
}

// A still frame too big for one multisampled buffer is drawn in bands of rows: put together it
// must be the frame drawn at once, with no seam, shift or gap at the band borders. The smallest
// bands (16 rows, the last one of 8) make every fault show.
TEST_F(InteractiveFrameTest, BandedFrameMatchesTheFrameDrawnAtOnce) {
    ASSERT_TRUE(LoadRoom());
    auto* gl = dynamic_cast<GLRenderBackend*>(&Graphics::backend());
    auto compare = [](const std::vector<uint8_t>& whole, const std::vector<uint8_t>& banded, const char* what) {
        ASSERT_EQ(whole.size(), banded.size()) << what;
        int off = 0, borderOff = 0;
        for (size_t p = 0; p < whole.size() / 4; ++p) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(whole[p * 4 + c] - banded[p * 4 + c]));
            int row = static_cast<int>(p / kWidth);
            if (d > 8) ++off;
            if (d > 8 && (row % 16 == 0 || row % 16 == 15)) ++borderOff;
        }
        EXPECT_LT(off, kWidth * kHeight / 1000) << what;
        EXPECT_LT(borderOff, kWidth / 4) << what;
    };
    gl->options.bandBytes = 0;
    std::vector<uint8_t> whole = ScreenFrame(1.0f, false, 4), picture;
    ASSERT_TRUE(FrameCapture::Capture(kWidth, kHeight, picture));
    gl->options.bandBytes = 1;
    compare(whole, ScreenFrame(1.0f, false, 4), "screen");
    std::vector<uint8_t> bandedPicture;
    ASSERT_TRUE(FrameCapture::Capture(kWidth, kHeight, bandedPicture));
    compare(picture, bandedPicture, "picture");
}

// Channels further apart than one step of 255, in thousandths of all channels.
int PerMilleApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1000;
    size_t apart = 0;
    for (size_t i = 0; i < a.size(); ++i)
        apart += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 1;
    return static_cast<int>(apart * 1000 / a.size());
}

// The full frame put together a band per call: the last frame stays on show and readable
// until the new one is done, which is then the frame drawn at once; a new frame abandons it.
TEST_F(InteractiveFrameTest, FrameDrawnOverSeveralCallsIsTheFrameDrawnAtOnce) {
    ASSERT_TRUE(LoadRoom());
    auto* gl = dynamic_cast<GLRenderBackend*>(&Graphics::backend());
    std::vector<uint8_t> cheap = ScreenFrame(0.5f, true, 1);
    std::vector<uint8_t> full = ScreenFrame(1.0f, false, 4);
    ScreenFrame(0.5f, true, 1);
    gl->options.samples = 4;
    gl->options.renderScale = 1;
    gl->options.smoothEdges = false;
    gl->options.ambientOcclusion = true;
    gl->options.progressive = true;
    Graphics::RenderFrame();
    std::vector<uint8_t> shown;
    int calls = 0;
    while (gl->framePending()) {
        ASSERT_TRUE(gl->ReadPixels(nullptr, 0, 0, kWidth, kHeight, shown));
        ASSERT_TRUE(shown == cheap) << "the frame on show changed after " << calls << " calls";
        gl->ContinueFrame();
        ASSERT_LT(++calls, 100);
    }
    EXPECT_GT(calls, 3) << "drawn in too few parts";
    ASSERT_TRUE(gl->ReadPixels(nullptr, 0, 0, kWidth, kHeight, shown));
    EXPECT_LE(PerMilleApart(shown, full), 1);
    const std::vector<uint8_t> done = shown;

    // Any other frame, here a picture, abandons one under way; the last frame stays readable.
    Graphics::RenderFrame();
    ASSERT_TRUE(gl->framePending());
    std::vector<uint8_t> picture;
    ASSERT_TRUE(FrameCapture::Capture(kWidth / 2, kHeight / 2, picture));
    EXPECT_FALSE(gl->framePending());
    EXPECT_FALSE(gl->ContinueFrame());
    ASSERT_TRUE(gl->ReadPixels(nullptr, 0, 0, kWidth, kHeight, shown));
    EXPECT_TRUE(shown == done);
    gl->options.progressive = false;
}

// While a caster moves, its shadow is drawn over a kept map of the others: frame after
// frame, the picture is the one drawn with a map of everything at once.
TEST_F(InteractiveFrameTest, ShadowOfAMovingCasterOverTheKeptMapIsTheMapDrawnAtOnce) {
    ASSERT_TRUE(LoadRoom());
    auto* gl = dynamic_cast<GLRenderBackend*>(&Graphics::backend());
    // A post moved through the sunlight that comes in through the window.
    Transform* moved =
        AddBox("Post", {-2.6f, 0.25f, -1.0f}, {0.2f, 0.5f, 0.2f}, MakeMaterial(Color(0.9f, 0.9f, 0.9f)))->transform();
    world->Tick(1.0f / 60);
    const std::vector<uint8_t> before = ScreenFrame(1.0f, false, 1);
    std::vector<uint8_t> kept;
    for (int step = 1; step <= 4; ++step) {
        moved->SetPosition(moved->position() + Vector3(0.1f, 0, 0));
        world->Tick(1.0f / 60);
        kept = ScreenFrame(1.0f, false, 1);
    }
    EXPECT_FALSE(kept == before);
    // Another map size draws every caster into a cleared map; back at the first, again.
    gl->options.shadowMapSize /= 2;
    ScreenFrame(1.0f, false, 1);
    gl->options.shadowMapSize *= 2;
    EXPECT_TRUE(ScreenFrame(1.0f, false, 1) == kept);
}

}  // namespace
