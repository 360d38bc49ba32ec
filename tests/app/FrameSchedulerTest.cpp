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

double Frames(MovingResolution& r, double seconds, int frames) {
    for (int i = 0; i < frames; ++i)
        r.Moving(seconds);
    return r.scale();
}

// Moving frames slower than the budget lower the resolution at once by the
// pixels they cost too many, frames well within it raise it a step at a time
// up to full size; the interval across a pause counts for nothing.
TEST(MovingResolutionTest, FollowsTheMeasuredFrameTime) {
    MovingResolution r(0.4f);
    EXPECT_FLOAT_EQ(r.scale(), 0.4f);
    // A third of the budget's rate: about a third of the pixels (0.4 * sqrt(1/3)).
    EXPECT_NEAR(Frames(r, 3 * MovingResolution::kBudgetSeconds, 1 + MovingResolution::kWindow), 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(Frames(r, 10.0, 4 * MovingResolution::kWindow), MovingResolution::kMin);
    EXPECT_FLOAT_EQ(Frames(r, MovingResolution::kBudgetSeconds / 3, 4 * MovingResolution::kWindow), 0.45f);
    EXPECT_FLOAT_EQ(Frames(r, MovingResolution::kBudgetSeconds / 3, 40 * MovingResolution::kWindow), 1.0f);
    EXPECT_FLOAT_EQ(Frames(r, MovingResolution::kBudgetSeconds, 4 * MovingResolution::kWindow),
                    1.0f);  // on budget: kept

    // After a pause the first interval (the pause itself) is not a frame's cost.
    for (int i = 0; i < 3; ++i) {
        r.Paused();
        Frames(r, 5.0, 1);
        Frames(r, MovingResolution::kBudgetSeconds, MovingResolution::kWindow - 1);
    }
    EXPECT_FLOAT_EQ(r.scale(), 1.0f);
}

}  // namespace
