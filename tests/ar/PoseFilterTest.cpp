#include <gtest/gtest.h>

#include "platform/ar/PoseFilter.h"

namespace {

// A sheet on the floor 2 m ahead, seen from a camera pitched down `pitch`
// degrees (vision frame: the marker's z out of the paper).
MarkerPose OnTheFloor(float pitch, Vector3 position = {0, 0.3f, 2}) {
    MarkerPose p;
    p.position = position;
    p.rotation = Quaternion::AngleAxis(-(90 - pitch), Vector3(1, 0, 0)) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
    return p;
}

// The same sheet tilted the other way about the line of sight: the second planar solution.
MarkerPose Mirrored(const MarkerPose& p) {
    MarkerPose m = p;
    Vector3 axis = Vector3::Cross(p.position.normalized(), Vector3(1, 0, 0)).normalized();
    m.rotation = Quaternion::AngleAxis(2 * 35, axis) * p.rotation;
    return m;
}

MarkerObservation Seen(const MarkerPose& best, const MarkerPose& other, float cornerX = 600) {
    MarkerObservation o;
    o.hasPose = true;
    o.pose = best;
    o.hasAlternative = true;
    o.alternative = other;
    o.reprojectionError = 0.2f;
    o.alternativeError = 0.25f;
    o.corners = {Vector2(cornerX, 300), Vector2(cornerX + 40, 300), Vector2(cornerX + 40, 316), Vector2(cornerX, 316)};
    return o;
}

}  // namespace

// Of two poses that fit about equally, the upright one is taken on the first
// frame and the one agreeing with the last afterwards, whichever fits better.
TEST(PoseFilterTest, KeepsThePlanarSolutionThatStaysUpright) {
    const MarkerPose truth = OnTheFloor(30), flipped = Mirrored(truth);
    ASSERT_GT(Quaternion::Angle(truth.rotation, flipped.rotation), 30);
    PoseFilter filter;
    double time = 0;
    for (int i = 0; i < 20; ++i, time += 1.0 / 30) {
        bool flip = i % 2 == 1;  // every other frame the wrong solution fits a little better
        ASSERT_TRUE(filter.Add(flip ? Seen(flipped, truth) : Seen(truth, flipped), time));
        EXPECT_LT(Quaternion::Angle(filter.Pose().rotation, truth.rotation), 1.0f) << "frame " << i;
    }
    // A solution that fits clearly worse is never taken, upright or not.
    MarkerObservation clear = Seen(flipped, truth);
    clear.alternativeError = 3;
    EXPECT_LT(Quaternion::Angle(PoseFilter().Choose(clear).rotation, flipped.rotation), 0.01f);
}

// A lone jump is dropped; one that persists is the camera really moving and is
// taken; after a gap the last pose no longer counts.
TEST(PoseFilterTest, DropsALoneJumpButFollowsARealOne) {
    const MarkerPose here = OnTheFloor(30), there = OnTheFloor(30, {0.8f, 0.3f, 2});
    PoseFilter filter;
    double time = 0;
    auto add = [&](const MarkerPose& p) {
        time += 1.0 / 30;
        MarkerObservation o = Seen(p, p);
        o.hasAlternative = false;
        return filter.Add(o, time);
    };
    for (int i = 0; i < 5; ++i)
        add(here);
    EXPECT_FALSE(add(there));
    EXPECT_TRUE(add(here));
    EXPECT_NEAR(filter.Pose().position.x, 0, 1e-4);
    EXPECT_FALSE(add(there));
    EXPECT_FALSE(add(there));
    EXPECT_TRUE(add(there));
    EXPECT_NEAR(filter.Pose().position.x, 0.8f, 1e-4);
    time += PoseFilter::kForgetAfter + 0.1;
    EXPECT_TRUE(add(here));
    EXPECT_NEAR(filter.Pose().position.x, 0, 1e-4);
}

// Smoothing that stays responsive: a marker sliding across the picture is
// followed within a few frames, a still one is held.
TEST(PoseFilterTest, FollowsRealMovementWithinAFewFrames) {
    PoseFilter filter;
    double time = 0;
    MarkerPose p = OnTheFloor(30);
    for (int i = 0; i < 30; ++i, time += 1.0 / 30) {
        // 0.6 m/s sideways, 300 pixels a second on the picture.
        p.position.x = float(0.6 * time);
        MarkerObservation o = Seen(p, p, float(600 + 300 * time));
        o.hasAlternative = false;
        filter.Add(o, time);
    }
    EXPECT_LT(p.position.x - filter.Pose().position.x, 0.6f * 3 / 30) << "more than three frames behind";
    EXPECT_GT(p.position.x - filter.Pose().position.x, 0.0f);
}
