#include <gtest/gtest.h>

#include "app/FrameScheduler.h"
#include "app/MovingResolution.h"

namespace {

// Changes answer at once with the cheap frame; the full one comes once the
// view has been still for the settle time and no button is held; nothing is
// drawn while nothing changes.
TEST(FrameSchedulerTest, CheapWhileMovingFullOnceStillNothingWhenIdle) {
    FrameScheduler s(RenderQuality::For(RenderQuality::Level::Low), 0.5);
    struct Turn {
        double at;
        uint64_t signature;
        bool holding;
        bool render, moving;
    };
    const Turn turns[] = {
        {0.0, 1, false, true, true},    // the first frame
        {0.1, 1, false, false, false},  // nothing new
        {0.6, 1, false, true, false},   // settled: the full frame
        {0.7, 1, false, false, false},  // idle
        {1.0, 2, true, true, true},     // a drag starts
        {1.6, 2, true, false, false},   // held still, button down: no full frame yet
        {1.7, 2, false, true, false},   // released and still long enough
        {1.8, 2, false, false, false},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.at);
        FrameScheduler::Decision d = s.Next(t.at, t.signature, false, t.holding);
        EXPECT_EQ(d.render, t.render);
        if (d.render) {
            EXPECT_EQ(d.moving, t.moving);
        }
    }
    EXPECT_EQ(s.WaitSeconds(5.0), FrameScheduler::kIdleWait);
    // The window system asking for a redraw gets one, at full quality when idle.
    FrameScheduler::Decision exposed = s.Next(5.0, 2, true, false);
    EXPECT_TRUE(exposed.render);
    EXPECT_FALSE(exposed.moving);
}

TEST(FrameSchedulerTest, HighQualityDrawsTheFullFrameOnEveryChange) {
    FrameScheduler s(RenderQuality::For(RenderQuality::Level::High), 0.5);
    EXPECT_FALSE(s.Next(0, 1, false, false).moving);
    EXPECT_FALSE(s.Next(0.1, 1, false, false).render);
    FrameScheduler::Decision d = s.Next(0.2, 2, false, false);
    EXPECT_TRUE(d.render);
    EXPECT_FALSE(d.moving);
    EXPECT_FALSE(s.Next(1.0, 2, false, false).render);
}

TEST(RenderQualityTest, AutoPicksTheSoftwareProfileOnSoftwareRasterisers) {
    struct Case {
        const char* name;
        const char* renderer;
        RenderQuality::Level level;
    };
    const Case cases[] = {
        {"auto", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Level::Low},
        {"auto", "softpipe", RenderQuality::Level::Low},
        {"auto", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
         RenderQuality::Level::Low},
        {"auto", "WebKit WebGL", RenderQuality::Level::High},
        {"", "Mesa Intel(R) UHD Graphics 620", RenderQuality::Level::High},
        {"medium", "llvmpipe", RenderQuality::Level::Medium},
        {"high", "llvmpipe", RenderQuality::Level::High},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.renderer);
        RenderQuality q;
        ASSERT_TRUE(RenderQuality::Parse(c.name, c.renderer, q));
        EXPECT_EQ(q.level, c.level);
        EXPECT_EQ(q.adapts(), c.level != RenderQuality::Level::High);
        EXPECT_EQ(q.still.samples, 4);
        EXPECT_TRUE(q.still.ambientOcclusion);
    }
    RenderQuality q;
    EXPECT_FALSE(RenderQuality::Parse("ultra", "llvmpipe", q));
    EXPECT_LT(RenderQuality::For(RenderQuality::Level::Low).moving.scale, 1.0f);
    EXPECT_EQ(RenderQuality::For(RenderQuality::Level::Low).moving.samples, 1);
}

}  // namespace

namespace {

// Frames of a renderer taking `fixed` seconds plus `perPixels` at full size, scaled by the pixels drawn.
float Settle(MovingResolution& r, double fixed, double perPixels, int frames = 50 * MovingResolution::kWindow) {
    for (int i = 0; i < frames; ++i)
        r.Moving(fixed + perPixels * r.scale() * r.scale());
    return r.scale();
}

// The resolution settles where the moving frames keep to the budget: full size
// for a fast renderer, lower for one bound by its pixels; for one bound by
// other work a lower resolution buys nothing, and it goes back up.
TEST(MovingResolutionTest, SettlesWhereTheFramesKeepToTheBudget) {
    const double budget = MovingResolution::kBudgetSeconds;
    struct Case {
        const char* name;
        float start;
        double fixed, perPixels;
        float low, high;
    } cases[] = {
        {"fast", 0.4f, 0, budget / 3, 1.0f, 1.0f},
        {"pixel bound", 1.0f, 0, 3 * budget, 0.5f, 0.65f},
        {"bound by other work", 1.0f, 2 * budget, 0.2 * budget, 0.7f, 0.7f},
        {"far too slow", 1.0f, 0, 100 * budget, MovingResolution::kMin, MovingResolution::kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovingResolution r(c.start);
        const float scale = Settle(r, c.fixed, c.perPixels);
        EXPECT_GE(scale, c.low);
        EXPECT_LE(scale, c.high);
    }
    // Not before a window of frames is measured.
    MovingResolution r(1.0f);
    EXPECT_FLOAT_EQ(Settle(r, 10 * budget, 0, MovingResolution::kWindow - 1), 1.0f);
}

}  // namespace
