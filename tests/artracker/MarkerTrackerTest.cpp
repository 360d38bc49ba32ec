/*
 * Renders markers at known poses and runs the pictures through the real detector, mostly by way of
 * MarkerTracker. One test compares the recovered corners and pose with the rendered truth; two
 * others play a sequence of frames and compare the tracking state after each step. The record
 * returned by AddMarker is a live reference that the tracker updates on each frame, so the tests
 * read results from it. Intrinsics, limits and markers are set before the first frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/calib3d.hpp>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/CvPose.h"
#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/MarkerTracker.h"
#include "platform/ar/SyntheticFrameSource.h"

namespace {

struct PoseCase {
    const char* name;
    Vector3 position;
    Vector3 euler;  // degrees, marker tilt relative to facing the camera
    bool occlude;
};

MarkerPose Facing(Vector3 position, Vector3 euler) {
    // Facing the camera: the marker's z points back at it (180 degrees about x).
    MarkerPose p;
    p.position = position;
    // The half turn comes first and the tilt is then applied in the camera's axes. Swapping the
    // factors would turn the y and z tilts the other way.
    p.rotation = Quaternion::Euler(euler) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
    return p;
}

// Keeps each reported change in order, so a test can also see that frames without a change report
// nothing.
struct StateLog : ITrackableEventHandler {
    std::vector<std::pair<TrackingState, TrackingState>> changes;
    void OnTrackableStateChanged(TrackingState previous, TrackingState next) override {
        changes.push_back({previous, next});
    }
};

}  // namespace

TEST(MarkerTrackerTest, RecoversTheRenderedPose) {
    const PoseCase cases[] = {
        {"straight on", {0.0f, 0.0f, 0.6f}, {0, 0, 0}, false},
        {"tilted, off centre", {0.12f, -0.05f, 0.7f}, {35, -20, 10}, false},
        {"steep and far", {-0.2f, 0.08f, 1.2f}, {-50, 15, 30}, false},
        {"corner occluded", {0.05f, 0.03f, 0.65f}, {25, 30, -15}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticMarkerScene scene;
        scene.markerId = 7;
        scene.pose = Facing(c.position, c.euler);
        scene.occludeCorner = c.occlude;
        // A new tracker for each case starts without history, which is why the state below must be
        // Detected and not Tracked.
        MarkerTracker tracker(std::make_unique<ArucoMarkerDetector>());
        tracker.SetIntrinsics(scene.intrinsics);
        TrackerRecord& record = tracker.AddMarker(7, scene.markerSize);
        tracker.ProcessFrame(scene.Render());

        ASSERT_EQ(record.state, TrackingState::Detected);
        const MarkerObservation& o = record.last;
        // This error only ties the pose to the corners that were found, so corners and pose that
        // are off together could still pass. The projection of the true pose below catches that.
        EXPECT_LE(o.reprojectionError, 1.0f);
        // The found corners against where the print's corners really are.
        cv::Vec3d rvec, tvec;
        CvPose::ToVectors(scene.pose, rvec, tvec);
        std::vector<cv::Point2f> truth;
        cv::projectPoints(CvPose::MarkerCorners(scene.markerSize), rvec, tvec, CvPose::CameraMatrix(scene.intrinsics),
                          CvPose::Distortion(scene.intrinsics), truth);
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(Vector2::Distance(o.corners[i], {truth[i].x, truth[i].y}), 1.0f) << "corner " << i;
        // The position limit grows with distance: 1 % is 6 mm for the marker at 0.6 m and about 12
        // mm for the one at 1.2 m.
        float distance = c.position.magnitude();
        EXPECT_LE((o.pose.position - c.position).magnitude(), 0.01f * distance);
        EXPECT_LE(Quaternion::Angle(o.pose.rotation, scene.pose.rotation), 1.0f);
    }
}

TEST(MarkerTrackerTest, StatesFollowTheMarkerInAndOutOfView) {
    SyntheticMarkerScene scene;
    scene.markerId = 3;
    scene.pose = Facing({0, 0, 0.6f}, {10, 10, 0});
    ArFrame seen = scene.Render(), empty = scene.RenderEmpty();
    SyntheticFrameSource source({seen, seen, empty, empty, empty, empty});

    MarkerTracker tracker(std::make_unique<ArucoMarkerDetector>());
    tracker.SetLimitedFrames(2);
    // Without a hold a missing marker goes limited on the first empty frame. With two limited
    // frames allowed, empty frames one and two give Limited and the third gives NoPose.
    tracker.SetHoldSeconds(0);
    TrackerRecord& record = tracker.AddMarker(3, scene.markerSize);
    // The first record is still read after this second AddMarker, so the tracker must keep earlier
    // references valid.
    TrackerRecord& other = tracker.AddMarker(4, scene.markerSize);
    StateLog log;
    record.handler = &log;

    std::vector<TrackingState> states;
    ArFrame frame;
    while (tracker.Step(source, frame))
        states.push_back(record.state);

    using S = TrackingState;
    EXPECT_EQ(states, (std::vector<S>{S::Detected, S::Tracked, S::Limited, S::Limited, S::NoPose, S::NoPose}));
    EXPECT_EQ(
        log.changes,
        (std::vector<std::pair<S, S>>{
            {S::NoPose, S::Detected}, {S::Detected, S::Tracked}, {S::Tracked, S::Limited}, {S::Limited, S::NoPose}}));
    EXPECT_EQ(other.state, S::NoPose);  // a marker that is not in the picture is never found
}

TEST(MarkerTrackerTest, NoPoseWithoutAPrintedSize) {
    SyntheticMarkerScene scene;
    scene.pose = Facing({0, 0, 0.6f}, {0, 0, 0});
    ArucoMarkerDetector detector;
    // A size of 0 means the printed size is unknown. The marker must still be reported with its
    // id, but without a pose, since its distance cannot be told.
    auto found = detector.Detect(scene.Render(), scene.intrinsics, [](int) { return 0.0; });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, 0);
    EXPECT_FALSE(found[0].hasPose);
}

// A marker out of sight keeps its pose as found for the hold, then goes
// limited and lost; seen again within the hold, nothing was lost at all.
TEST(MarkerTrackerTest, ShortCoverKeepsTheMarkerFound) {
    SyntheticMarkerScene scene;
    scene.pose = Facing({0, 0, 0.6f}, {10, 10, 0});
    ArFrame seen = scene.Render(), empty = scene.RenderEmpty();
    auto at = [](ArFrame f, double time) {
        f.time = time;
        return f;
    };
    // The hold keeps its default and counts from the last sight. Cover at 0.45 s is still held;
    // the sight at 0.5 s starts it anew, so 0.7 s is held too, while 1.05 s, 0.55 s after that
    // sight, is past it. One limited frame is allowed, so 1.1 s is lost.
    SyntheticFrameSource source(
        {at(seen, 0), at(empty, 0.2), at(empty, 0.45), at(seen, 0.5), at(empty, 0.7), at(empty, 1.05), at(empty, 1.1)});
    MarkerTracker tracker(std::make_unique<ArucoMarkerDetector>());
    tracker.SetLimitedFrames(1);
    TrackerRecord& record = tracker.AddMarker(0, scene.markerSize);
    std::vector<TrackingState> states;
    ArFrame frame;
    while (tracker.Step(source, frame))
        states.push_back(record.state);
    using S = TrackingState;
    // The fourth state is Tracked and not Detected: a marker seen again within the hold carries on
    // as if it had never been covered.
    EXPECT_EQ(states, (std::vector<S>{S::Detected, S::ExtendedTracked, S::ExtendedTracked, S::Tracked,
                                      S::ExtendedTracked, S::Limited, S::NoPose}));
}
