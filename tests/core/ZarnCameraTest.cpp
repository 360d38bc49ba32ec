/*
 * Plays touches and extra input to the camera controller one frame at a time and checks the pose
 * and the gesture it settles on. The pose is read from pyz, which holds pitch, yaw and zoom,
 * together with pivot; zoom is the distance to the pivot, or the view size of an orthographic
 * camera. One finger orbits, while two fingers zoom or pan once they have moved far enough.
 * ZarnCamera::instance is shared by the whole program, so tables of cases destroy their camera
 * before the next one is made. A last test drives the controller inside a room and checks that the
 * walls hold it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZarnCameraFixture.h"
#include "core/Surface.h"
#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/window/Screen.h"

using StandardConfigurator::ZarnCamera;
using StandardConfigurator::testing::ExpectNear;
using Mode = ZarnCamera::ControlModes;
using Orientation = ZarnCamera::Orientation;

namespace {

using Frame = std::vector<Touch>;

// The third member stays empty in these helpers, so a movement is expressed only as the change of
// position from one frame to the next.
Touch Began(int id, float x, float y) {
    return Touch{id, {x, y}, {}, TouchPhase::Began};
}
Touch Moved(int id, float x, float y) {
    return Touch{id, {x, y}, {}, TouchPhase::Moved};
}
Touch Held(int id, float x, float y) {
    return Touch{id, {x, y}, {}, TouchPhase::Stationary};
}
Touch Ended(int id, float x, float y) {
    return Touch{id, {x, y}, {}, TouchPhase::Ended};
}

class ZarnCameraTest : public StandardConfigurator::testing::ZarnCameraFixture {
protected:
    // One call is one frame. The list must name every finger still on the screen, because one left
    // out without an Ended phase counts as vanished and logs a warning.
    void Run(const Frame& touches) {
        Input::SetTouches(touches);
        world.Tick();
    }
};

TEST_F(ZarnCameraTest, StartPoseIsDerivedFromTheAuthoredCameraAndKeptByTheFirstFrame) {
    struct Case {
        const char* name;
        Vector3 position, pivot;
        bool orthographic;
        // Pitch is positive when the camera is above the pivot. The last number is the distance,
        // except for the orthographic case, where it is the size 3 although the camera stands 5
        // units away.
        Vector3 expectedPyz;
    };
    // For "above and behind" the pitch is atan(5 / 5) = 45 and the distance sqrt(50) = 7.0711.
    // From the +x side the camera looks along -x, which is yaw 270. Looking along +z gives 360 and
    // not 0, so later tests count yaw from 360.
    const Case cases[] = {
        {"behind", {0, 0, -5}, {0, 0, 0}, false, {0, 360, 5}},
        {"above and behind", {0, 5, -5}, {0, 0, 0}, false, {45, 360, 7.0711f}},
        {"on the +x side", {6, 1, 2}, {1, 1, 2}, false, {0, 270, 5}},
        {"below, in front", {0, -3, 4}, {0, 0, 0}, false, {-36.8699f, 180, 5}},
        {"orthographic", {0, 0, -5}, {0, 0, 0}, true, {0, 360, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZarnCamera* zc = MakeCamera(c.position, c.pivot, c.orthographic, 3);
        EXPECT_EQ(ZarnCamera::instance, zc);
        // Checked before any frame has run: the pose is derived while the object is switched on in
        // MakeCamera.
        ExpectNear(zc->pyz, c.expectedPyz);
        Run({});
        // Placing the camera from the derived pose must reproduce the authored one.
        ExpectNear(zc->transform()->position(), c.position);
        ExpectNear(zc->transform()->forward(), (c.pivot - c.position).normalized());
        if (c.orthographic) {
            EXPECT_NEAR(zc->camera()->orthographicSize, 3, 1e-4f);
        }
        world.DestroyImmediate(zc->gameObject());
        EXPECT_EQ(ZarnCamera::instance, nullptr);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ZarnCameraTest, CameraOnThePivotWarnsAndStartsFromZero) {
    // Position and pivot coincide, so there is no viewing direction to derive a rotation from. The
    // warning must come exactly once, and the pose falls back to zeros.
    ZarnCamera* zc = MakeCamera({1, 2, 3}, {1, 2, 3});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Look rotation viewing vector is zero");
    ExpectNear(zc->pyz, {0, 0, 0});
    Run({});
    ExpectNear(zc->pyz, {0, 0, 1});  // zoom clamped to its minimum
    // With pitch and yaw 0 the camera looks along +z from one unit behind the pivot, so z is 3 - 1
    // = 2.
    ExpectNear(zc->transform()->position(), {1, 2, 2});
}

TEST(ZarnCameraWorldTest, InstanceIsClearedWhenTheWorldEnds) {
    {
        // The world ends with the inner scope while its camera still exists. If instance kept its
        // value, it would point to a destroyed component in whatever runs next.
        World other;
        GameObject* go = other.CreateGameObject("cam");
        go->AddComponent<ZarnCamera>();
        EXPECT_NE(ZarnCamera::instance, nullptr);
    }
    EXPECT_EQ(ZarnCamera::instance, nullptr);
}

// A one-finger drag of 10 px in one frame and what follows it; each row lists
// the change of pitch and yaw in every frame.
TEST_F(ZarnCameraTest, OrbitFollowsTheFingerWithMomentumTurnedByOrientation) {
    struct Case {
        const char* name;
        Orientation orientation;
        std::vector<Frame> frames;
        // One entry per frame, with pitch in x and yaw in y. The loop below indexes this list by
        // frame number, so it must be at least as long as frames.
        std::vector<Vector2> pitchYawDeltas;
    };
    const Frame down = {Began(1, 500, 300)};
    const Frame right = {Moved(1, 510, 300)};
    const Frame up = {Moved(1, 500, 310)};
    // A drag of 10 pixels turns the view by 2 degrees. After the finger lifts, each frame keeps 70
    // % of the last turn: 2, 1.4, 0.98, 0.686. A finger that stays down without moving gives 0
    // instead, so momentum only follows a lift.
    const Case cases[] = {
        {"lift after the move: 30 % lost per frame",
         Orientation::Normal,
         {down, right, {Ended(1, 510, 300)}, {}, {}},
         {{0, 0}, {0, 2}, {0, 1.4f}, {0, 0.98f}, {0, 0.686f}}},
        {"holding still stops at once",
         Orientation::Normal,
         {down, right, {Held(1, 510, 300)}, {Held(1, 510, 300)}},
         {{0, 0}, {0, 2}, {0, 0}, {0, 0}}},
        {"dragging up looks up", Orientation::Normal, {down, up, {Ended(1, 500, 310)}}, {{0, 0}, {-2, 0}, {-1.4f, 0}}},
        {"upside down turns the other way",
         Orientation::UpsideDown,
         {down, right, {Ended(1, 510, 300)}},
         {{0, 0}, {0, -2}, {0, -1.4f}}},
        {"clockwise: right drag pitches", Orientation::CW, {down, right}, {{0, 0}, {-2, 0}}},
        {"counter-clockwise: right drag pitches the other way", Orientation::CCW, {down, right}, {{0, 0}, {2, 0}}},
        {"clockwise: up drag yaws", Orientation::CW, {down, up}, {{0, 0}, {0, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZarnCamera* zc = MakeCamera({0, 0, -5});
        zc->orientationOffset = c.orientation;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            // Comparing with the previous frame rather than the start keeps the start yaw of 360
            // out of the table and shows in which frame a wrong turn happens.
            Vector3 before = zc->pyz;
            Run(c.frames[i]);
            EXPECT_NEAR(zc->pyz.x - before.x, c.pitchYawDeltas[i].x, 1e-4f);
            EXPECT_NEAR(zc->pyz.y - before.y, c.pitchYawDeltas[i].y, 1e-4f);
            EXPECT_NEAR(zc->pyz.z, 5, 1e-4f);
        }
        Run({});  // let any finger lift before the next case
        world.DestroyImmediate(zc->gameObject());
    }
}

TEST_F(ZarnCameraTest, CameraRollsWithTheOrientationButKeepsLookingAtThePivot) {
    Vector3 ups[4];
    // The loop casts 0 to 3 to the enum, so the checks below depend on its order: 0 must be
    // upright and 3 upside down.
    for (int o = 0; o < 4; ++o) {
        ZarnCamera* zc = MakeCamera({0, 0, -5});
        zc->orientationOffset = static_cast<Orientation>(o);
        Run({});
        ExpectNear(zc->transform()->forward(), {0, 0, 1});
        ups[o] = zc->transform()->up();
        world.DestroyImmediate(zc->gameObject());
    }
    ExpectNear(ups[0], {0, 1, 0});
    // The two quarter turns must lie on their sides and point opposite ways. Which of them points
    // left is not checked.
    EXPECT_NEAR(ups[1].y, 0, 1e-4f);
    ExpectNear(ups[1], ups[2] * -1.0f);
    ExpectNear(ups[3], {0, -1, 0});
}

TEST_F(ZarnCameraTest, PitchYawAndZoomStayInsideTheirClamps) {
    struct Case {
        const char* name;
        Vector2 yawClamp;
        std::vector<Frame> frames;  // repeated until the limit is reached
        // Index into the values array below, which lists pitch, yaw and zoom in this order.
        int component;              // 0 pitch, 1 yaw, 2 zoom
        float limit;
    };
    // Pitch limits of -80 and 80 and zoom limits of 1 and 8 are not set by this test; they are the
    // controller's own defaults. The drags overshoot on purpose: 600 pixels at 0.2 degrees each
    // ask for 120 degrees in one frame, and the zoom cases change the finger distance by 5 inches
    // after zooming is chosen.
    const Case cases[] = {
        {"pitch lower limit",
         {-INFINITY, INFINITY},
         {{Began(1, 500, 100)}, {Moved(1, 500, 700)}, {Ended(1, 500, 700)}},
         0,
         -80},
        {"pitch upper limit",
         {-INFINITY, INFINITY},
         {{Began(1, 500, 700)}, {Moved(1, 500, 100)}, {Ended(1, 500, 100)}},
         0,
         80},
        {"yaw limited", {-30, 30}, {{Began(1, 100, 300)}, {Moved(1, 900, 300)}, {Ended(1, 900, 300)}}, 1, 30},
        {"zoom in",
         {-INFINITY, INFINITY},
         {{Began(1, 600, 300), Began(2, 700, 300)},
          {Moved(1, 550, 300), Moved(2, 750, 300)},
          {Moved(1, 300, 300), Moved(2, 1000, 300)},
          {Ended(1, 300, 300), Ended(2, 1000, 300)}},
         2,
         1},
        {"zoom out",
         {-INFINITY, INFINITY},
         {{Began(1, 300, 300), Began(2, 1000, 300)},
          {Moved(1, 350, 300), Moved(2, 950, 300)},
          {Moved(1, 600, 300), Moved(2, 700, 300)},
          {Ended(1, 600, 300), Ended(2, 700, 300)}},
         2,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZarnCamera* zc = MakeCamera({0, 0, -5});
        zc->yawClamp = c.yawClamp;
        // The derived yaw is 360, which a clamp of -30 to 30 would turn into 30 at once, and the
        // yaw case would pass without any drag. Starting from 0 makes the drag do the work.
        zc->pyz.y = 0;
        for (int round = 0; round < 4; ++round) {
            for (const Frame& f : c.frames) {
                Run(f);
                EXPECT_GE(zc->pyz.x, -80);
                EXPECT_LE(zc->pyz.x, 80);
                // The lower bound is fixed at -30 even where yaw is unlimited. That holds because
                // yaw starts at 0 and the only one-finger drag across the screen goes right, which
                // raises it.
                EXPECT_GE(zc->pyz.y, -30);
                EXPECT_LE(zc->pyz.y, c.yawClamp.y);
                EXPECT_GE(zc->pyz.z, 1);
                EXPECT_LE(zc->pyz.z, 8);
            }
        }
        const float values[] = {zc->pyz.x, zc->pyz.y, zc->pyz.z};
        // The exact limit is expected, not a value near it, since clamping stores the limit
        // itself.
        EXPECT_FLOAT_EQ(values[c.component], c.limit);
        world.DestroyImmediate(zc->gameObject());
    }
}

// Two fingers 1 inch apart (at 100 dpi) start still; the first movement decides.
TEST_F(ZarnCameraTest, TwoFingersChooseZoomOrPanByTheFirstFifthOfAnInch) {
    struct Case {
        const char* name;
        // 0 stands for a screen that does not report its density. The controller then counts with
        // 250 dpi, so 0.2 inch becomes 50 pixels instead of the 20 at 100 dpi.
        float dpi;
        bool panEnabled;
        Vector2 moveA, moveB;  // pixels from the start positions
        Mode expected;
    };
    // Spreading is measured as the change of the distance between the fingers: -15 and +15 make 30
    // pixels, 0.3 inch at 100 dpi. Moving together leaves that distance alone, so only the shared
    // movement counts, and 30 pixels are enough for a pan.
    const Case cases[] = {
        {"spreading 0.3 inch zooms", 100, true, {-15, 0}, {15, 0}, Mode::Zoom},
        {"moving together 0.3 inch pans", 100, true, {30, 0}, {30, 0}, Mode::Pan},
        {"moving together vertically pans", 100, true, {0, -30}, {0, -30}, Mode::Pan},
        {"spreading 0.1 inch waits", 100, true, {-5, 0}, {5, 0}, Mode::None},
        {"moving 0.1 inch waits", 100, true, {10, 0}, {10, 0}, Mode::None},
        {"panning disabled always zooms", 100, false, {30, 0}, {30, 0}, Mode::Zoom},
        {"panning disabled zooms even when still", 100, false, {0, 0}, {0, 0}, Mode::Zoom},
        {"no dpi: 30 px is under 0.2 inch at 250 dpi", 0, true, {30, 0}, {30, 0}, Mode::None},
        {"no dpi: 60 px pans", 0, true, {60, 0}, {60, 0}, Mode::Pan},
        {"no dpi: spreading 40 px waits", 0, true, {-20, 0}, {20, 0}, Mode::None},
        {"no dpi: spreading 60 px zooms", 0, true, {-30, 0}, {30, 0}, Mode::Zoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last cases leave the density at 0; TearDown sets the screen again, so it does not
        // reach other tests.
        Screen::SetDpi(c.dpi);
        ZarnCamera* zc = MakeCamera({0, 0, -5});
        zc->SetPanEnabled(c.panEnabled);
        Run({Began(1, 600, 300), Began(2, 700, 300)});
        // With panning off there is nothing to decide between, so zooming is chosen in the frame
        // the fingers land.
        EXPECT_EQ(zc->currentControl(), c.panEnabled ? Mode::None : Mode::Zoom);
        Run({Moved(1, 600 + c.moveA.x, 300 + c.moveA.y), Moved(2, 700 + c.moveB.x, 300 + c.moveB.y)});
        EXPECT_EQ(zc->currentControl(), c.expected);
        // The end positions are arbitrary, because only the return to no gesture is checked before
        // the camera is destroyed.
        Run({Ended(1, 0, 0), Ended(2, 0, 0)});
        EXPECT_EQ(zc->currentControl(), Mode::None);
        world.DestroyImmediate(zc->gameObject());
    }
}

TEST_F(ZarnCameraTest, PinchWideningAnInchInOneFrameHalvesTheDistance) {
    // About the screen's middle, so the camera closes in straight on the pivot.
    ZarnCamera* zc = MakeCamera({0, 0, -4});
    Run({Began(1, 590, 360), Began(2, 690, 360)});
    Run({Moved(1, 565, 360), Moved(2, 715, 360)});  // 0.5 inch wider: zoom chosen
    ASSERT_EQ(zc->currentControl(), Mode::Zoom);
    // The frame that chooses the gesture does not zoom yet. The half inch is used up by the
    // decision, and only what follows changes the distance.
    EXPECT_NEAR(zc->pyz.z, 4, 1e-4f);
    Run({Moved(1, 515, 360), Moved(2, 765, 360)});  // another inch
    EXPECT_NEAR(zc->pyz.z, 2, 1e-4f);
    // Unlike an orbit after a lift, a pinch held still must not go on closing in.
    Run({Held(1, 515, 360), Held(2, 765, 360)});
    EXPECT_NEAR(zc->pyz.z, 2, 1e-4f);
    ExpectNear(zc->transform()->position(), {0, 0, -2});
}

TEST_F(ZarnCameraTest, PanMovesThePivotAgainstTheFingersAndStopsOnTheBounds) {
    ZarnCamera* zc = MakeCamera({0, 0, -5});
    // A size of 1 by 4 by 1 lets the pivot move 0.5 to each side and 2 up or down.
    zc->panBounds = Bounds({0, 0, 0}, {1, 4, 1});
    Run({Began(1, 600, 300), Began(2, 700, 300)});
    Run({Moved(1, 630, 300), Moved(2, 730, 300)});
    ASSERT_EQ(zc->currentControl(), Mode::Pan);
    // The choosing frame before this did not pan, so the pivot shows this movement alone. At zoom
    // 5 a pixel is worth 0.005 units: 30 pixels right give -0.15 and 10 up give -0.05.
    Run({Moved(1, 660, 310), Moved(2, 760, 310)});
    // 30 px right and 10 up at zoom 5: the scene follows the fingers.
    ExpectNear(zc->pivot, {-0.15f, -0.05f, 0});
    ExpectNear(zc->transform()->position(), {-0.15f, -0.05f, -5});
    // The first round repeats the last positions; after that each frame pans 60 pixels, or 0.3
    // units. The pivot goes from -0.15 to -0.45 and then stops at -0.5, however far the fingers go
    // on.
    for (int x = 760; x < 2000; x += 60)
        Run({Moved(1, x - 100.0f, 310), Moved(2, x + 0.0f, 310)});
    EXPECT_FLOAT_EQ(zc->pivot.x, -0.5f);
    EXPECT_FLOAT_EQ(zc->pivot.y, -0.05f);  // each pan frame replaces the velocity
    EXPECT_NEAR(zc->pivot.z, 0, 1e-4f);
}

TEST_F(ZarnCameraTest, AThirdFingerStopsTheGestureUntilFingersLift) {
    ZarnCamera* zc = MakeCamera({0, 0, -5});
    Run({Began(1, 600, 300), Began(2, 700, 300)});
    Run({Held(1, 600, 300), Held(2, 700, 300), Began(3, 800, 300)});
    EXPECT_EQ(zc->currentControl(), Mode::None);
    // The fingers travel far beyond the 0.2 inch that would choose a gesture, which shows that
    // none is chosen while three are down.
    for (float dx = 0; dx <= 300; dx += 50) {
        Run({Moved(1, 600 + dx, 300 - dx), Moved(2, 700 + dx * 2, 300), Moved(3, 800, 300 + dx)});
        EXPECT_EQ(zc->currentControl(), Mode::None);
    }
    ExpectNear(zc->pyz, {0, 360, 5});
    ExpectNear(zc->pivot, {0, 0, 0});
    // Two fingers remain, now 500 pixels apart instead of 100. Their movement has to be measured
    // from here: against the first positions the next frame would look like a wide spread and
    // choose Zoom instead of Pan.
    Run({Held(1, 900, 0), Held(2, 1300, 300), Ended(3, 800, 600)});
    EXPECT_EQ(zc->currentControl(), Mode::None);
    Run({Moved(1, 960, 0), Moved(2, 1360, 300)});
    EXPECT_EQ(zc->currentControl(), Mode::Pan);
    // Losing one of two fingers hands over to orbiting in the same frame, without a pause at no
    // gesture.
    Run({Ended(1, 960, 0), Held(2, 1360, 300)});
    EXPECT_EQ(zc->currentControl(), Mode::Orbit);
}

TEST_F(ZarnCameraTest, VanishedFingerWarnsAndTrackingStartsAfresh) {
    ZarnCamera* zc = MakeCamera({0, 0, -5});
    Run({Began(7, 500, 300)});
    ASSERT_EQ(zc->currentControl(), Mode::Orbit);
    // The finger was last seen at (500, 300). Taking the missing touch as one at (0, 0) would
    // swing the view, so the pose must stay as it was.
    Run({});  // the finger disappears without an end phase
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("7"), std::string::npos);
    EXPECT_NE(warnings[0].find("not found among the current touches"), std::string::npos);
    ExpectNear(zc->pyz, {0, 360, 5});  // no jump towards (0, 0)
    warnings.clear();
    // A new finger with another id must orbit normally: 10 pixels give 2 degrees, from 360 to 362,
    // with no second warning.
    Run({Began(8, 500, 300)});
    EXPECT_EQ(zc->currentControl(), Mode::Orbit);
    Run({Moved(8, 510, 300)});
    EXPECT_NEAR(zc->pyz.y, 362, 1e-4f);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ZarnCameraTest, LockedControlsTrackFingersWithoutMovingTheView) {
    ZarnCamera* zc = MakeCamera({0, 0, -5});
    zc->lockControls = true;
    Run({Began(1, 500, 300)});
    Run({Moved(1, 600, 300)});
    // The lock holds back the movement and not the bookkeeping, so the gesture is still reported
    // and ends properly when the finger lifts.
    EXPECT_EQ(zc->currentControl(), Mode::Orbit);
    // Input added from code is held back by the lock just like touches; the pose below must show
    // neither the turn nor the zoom.
    zc->AddOrbitInput({50, 0});
    zc->AddZoomInput(1);
    Run({Ended(1, 600, 300)});
    EXPECT_EQ(zc->currentControl(), Mode::None);
    ExpectNear(zc->pyz, {0, 360, 5});
}

TEST_F(ZarnCameraTest, ExtraInputSharesMomentumAndClamps) {
    ZarnCamera* zc = MakeCamera({0, 0, -4});
    // Counts like a 10 pixel drag to the right: 2 degrees in the first frame, then 70 % of that,
    // 1.4, so the yaw reads 362 and then 363.4.
    zc->AddOrbitInput({10, 0});
    Run({});
    EXPECT_NEAR(zc->pyz.y, 362, 1e-4f);
    Run({});
    EXPECT_NEAR(zc->pyz.y, 363.4f, 1e-4f);
    world.DestroyImmediate(zc->gameObject());

    zc = MakeCamera({0, 0, -4});
    // Given in inches of pinch, with positive closing in: one inch takes the distance from 4 to 2,
    // and 10 more inches stop at the minimum of 1.
    zc->AddZoomInput(1);
    Run({});
    EXPECT_NEAR(zc->pyz.z, 2, 1e-4f);
    zc->AddZoomInput(10);
    Run({});
    EXPECT_FLOAT_EQ(zc->pyz.z, 1);
    world.DestroyImmediate(zc->gameObject());

    zc = MakeCamera({0, 0, -4});
    // In pixels, and like a finger pan the pivot moves the other way: at zoom 4 a pixel is worth
    // 0.004 units, so -100 gives +0.4.
    zc->AddPanInput({-100, 0});
    Run({});
    ExpectNear(zc->pivot, {0.4f, 0, 0});
}

}  // namespace

namespace StandardConfigurator::testing {
namespace {

// A 4 m x 3 m room, 2.5 m high, seen from inside: every orbit, tilt and zoom
// leaves the camera between its walls, floor and ceiling.
TEST_F(ZarnCameraFixture, CameraStaysInsideTheRoomAtEveryLimit) {
    auto surface = [&](const char* name, Vector3 at, Vector3 euler, Vector2 size) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPositionAndRotation(at, Quaternion::Euler(euler.x, euler.y, euler.z));
        go->AddComponent<Surface>()->size = size;
    };
    // The floor gives the room's 4 by 3 ground, and the back wall is the only surface that reaches
    // up to 2.5. No side walls, front wall or ceiling are made, yet the camera must respect those
    // sides too.
    surface("Floor", {0, 0, 0}, {-90, 0, 0}, {4, 3});
    surface("BackWall", {0, 1.25f, -1.5f}, {0, 0, 0}, {4, 2.5f});
    ZarnCamera* zc = MakeCamera({0, 1.2f, 1.2f}, {0, 0.8f, -0.5f});
    zc->pitchClamp = {-80, 80};
    zc->zoomClamp = {0.5f, 8};
    // Read from the controller and not written as a number, so the limits below follow its
    // setting.
    const float margin = zc->roomMargin;
    struct Gesture {
        const char* name;
        Vector2 orbit;
        float zoom;
    };
    // The zoom of -0.2 in the orbit and tilt rows keeps pushing the camera outward, so it presses
    // against the room's limits all the way round. Zoomed fully out it would stand 8 units from
    // the pivot, far outside the room.
    const Gesture gestures[] = {
        {"zoomed out", {0, 0}, -0.5f},   {"orbit right", {40, 0}, -0.2f},
        {"orbit left", {-40, 0}, -0.2f}, {"tilted to look down", {0, -40}, -0.2f},
        {"tilted up", {0, 40}, -0.2f},   {"zoomed in", {0, 0}, 0.5f},
    };
    // The same camera goes through all the gestures, so each one starts where the last ended, and
    // changing their order changes what is tested.
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // A push of 40 turns the view by 8 degrees, so 120 frames make more than two full turns
        // and pass every wall and corner. The tilts reach the pitch limits in the same way.
        for (int frame = 0; frame < 120; ++frame) {
            zc->AddOrbitInput(g.orbit);
            zc->AddZoomInput(g.zoom);
            world.Tick();
            Vector3 p = zc->transform()->position();
            // ASSERT ends the test at the first frame outside the room, so the frame number shown
            // is where the camera left it. The 1e-3 only allows for rounding.
            ASSERT_GE(p.x, -2 + margin - 1e-3f) << frame;
            ASSERT_LE(p.x, 2 - margin + 1e-3f) << frame;
            ASSERT_GE(p.y, margin - 1e-3f) << frame;
            ASSERT_LE(p.y, 2.5f - margin + 1e-3f) << frame;
            ASSERT_GE(p.z, -1.5f + margin - 1e-3f) << frame;
            ASSERT_LE(p.z, 1.5f - margin + 1e-3f) << frame;
        }
    }
    // Turned away from the wall again, the camera keeps the distance asked for.
    EXPECT_GE(zc->pyz.z, 0.5f);
    EXPECT_LE(zc->pyz.z, 8);
}

}  // namespace
}  // namespace StandardConfigurator::testing
