// A kept map of the casters that stay, and the moving ones drawn over it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/CasterMotion.h"

namespace {

using Plan = CasterMotion::Plan;

TEST(CasterMotionTest, ADragKeepsTheOthersUntilSomethingElseMoves) {
    CasterMotion m;
    std::vector<uint64_t> keys(8, 1);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = i + 10;
    EXPECT_EQ(m.Next(1, keys), Plan::All);
    // Caster 2 is dragged: the others are kept once, then only it is drawn.
    keys[2] = 100;
    EXPECT_EQ(m.Next(1, keys), Plan::KeepAndMoving);
    EXPECT_TRUE(m.moving(2));
    EXPECT_FALSE(m.moving(3));
    keys[2] = 101;
    EXPECT_EQ(m.Next(1, keys), Plan::Moving);
    EXPECT_EQ(m.Next(1, keys), Plan::Moving);  // redrawn for another reason, nothing moved
    // Now caster 5 moves instead: it leaves the kept map, and 2, resting, goes back in.
    keys[5] = 200;
    EXPECT_EQ(m.Next(1, keys), Plan::KeepAndMoving);
    EXPECT_TRUE(m.moving(5));
    EXPECT_FALSE(m.moving(2));
    // Without a kept map (it could not be made) the next step keeps one again.
    m.Forget();
    EXPECT_FALSE(m.moving(5));
    keys[5] = 201;
    EXPECT_EQ(m.Next(1, keys), Plan::KeepAndMoving);
    EXPECT_TRUE(m.moving(5));
}

TEST(CasterMotionTest, EverythingIsDrawnWhenTheKeptMapCannotServe) {
    struct Case {
        const char* what;
        uint64_t frame;
        size_t count, moved;
    };
    const Case cases[] = {
        {"the projection changed", 2, 8, 1},
        {"a caster came or went", 1, 9, 0},
        {"most of the room moved", 1, 8, 3},
        {"nothing moved and nothing was kept", 1, 8, 0},
    };
    for (const Case& c : cases) {
        CasterMotion m;
        std::vector<uint64_t> keys(8);
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = i + 10;
        m.Next(1, keys);
        keys.resize(c.count, 99);
        for (size_t i = 0; i < c.moved; ++i)
            keys[i] += 1000;
        EXPECT_EQ(m.Next(c.frame, keys), Plan::All) << c.what;
        EXPECT_FALSE(m.moving(0)) << c.what;
    }
}

}  // namespace
