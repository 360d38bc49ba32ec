/*
 * Tests the on-screen controls that drive a ZarnCamera: zoom and pan buttons, an orbit stick, a
 * zoom slider and a widget that freezes the view. SetUp makes one camera and one bare widget; a
 * test adds its control to the widget, calls the handlers directly and ticks the world. Results
 * are read from the camera's pitch, yaw and zoom in pyz and from its pivot. No control is handed a
 * camera, and the last test runs them all while ZarnCamera::instance is null.
 */
#include <gtest/gtest.h>

#include "ZarnCameraFixture.h"
#include "core/IgnoreCameraControls.h"
#include "core/OrbitThumb.h"
#include "core/PanBtn.h"
#include "core/ZarnCamera.h"
#include "core/ZoomBtn.h"
#include "core/ZoomSlider.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UISlider.h"

namespace StandardConfigurator::testing {
namespace {

// The view camera 5 m behind the origin, looking at it (pitch 0, zoom 5), and
// a widget object for the control under test.
class ZarnCameraControlsTest : public ZarnCameraFixture {
protected:
    void SetUp() override {
        ZarnCameraFixture::SetUp();
        cam = MakeCamera({0, 0, -5});
        // MakeCamera derives a yaw of 360 for this position, so yaw is set to 0 to let the tests
        // compare plain angles.
        cam->pyz.y = 0;
        widget = world.CreateGameObject("Widget");
    }

    ZarnCamera* cam = nullptr;
    GameObject* widget = nullptr;
};

TEST_F(ZarnCameraControlsTest, ZoomButtonChangesZoomWhileHeldWithinTheClamp) {
    struct Case {
        ZoomBtn::Direction direction;
        float speed;
        float expected;
    };
    // Zoom changes by speed times held time: speed 2 for 0.5 s moves 5 to 4 or 6. Speed 100 would
    // move it by 50, so those rows end on the zoom limits, 1 and 8.
    const Case cases[] = {
        {ZoomBtn::Direction::In, 2, 4},
        {ZoomBtn::Direction::Out, 2, 6},
        {ZoomBtn::Direction::In, 100, 1},
        {ZoomBtn::Direction::Out, 100, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction) * 1000 + c.speed);
        cam->pyz.z = 5;
        auto* btn = widget->AddComponent<ZoomBtn>();
        btn->direction = c.direction;
        btn->speed = c.speed;
        world.Tick(0.5f);
        EXPECT_FLOAT_EQ(cam->pyz.z, 5);  // not pressed
        btn->OnPress(true);
        world.Tick(0.5f);
        EXPECT_FLOAT_EQ(cam->pyz.z, c.expected);
        btn->OnPress(false);
        // One more tick after the release shows that zoom does not coast on.
        world.Tick(0.5f);
        EXPECT_FLOAT_EQ(cam->pyz.z, c.expected);
        ExpectNear(cam->transform()->position(), {0, 0, -c.expected});
        world.DestroyImmediate(btn);
    }
}

TEST_F(ZarnCameraControlsTest, PanButtonMovesThePivotAlongWorldAxes) {
    struct Case {
        PanBtn::Direction direction;
        Vector3 expectedPivot;
    };
    // Speed 2 held for 0.25 s shifts the pivot by 0.5. Left moves it towards +x and Right towards
    // -x.
    const Case cases[] = {
        {PanBtn::Direction::Up, {0, 0.5f, 0}},
        {PanBtn::Direction::Down, {0, -0.5f, 0}},
        {PanBtn::Direction::Left, {0.5f, 0, 0}},
        {PanBtn::Direction::Right, {-0.5f, 0, 0}},
    };
    cam->pyz.y = 90;  // the camera's own axes must not matter
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        cam->pivot = {};
        auto* btn = widget->AddComponent<PanBtn>();
        btn->direction = c.direction;
        btn->speed = 2;
        btn->OnPress(true);
        world.Tick(0.25f);
        btn->OnPress(false);
        world.Tick(0.25f);
        ExpectNear(cam->pivot, c.expectedPivot);
        // With yaw 90 the camera looks along +x, so it stands 5 m on the -x side of wherever the
        // pivot went.
        ExpectNear(cam->transform()->position(), c.expectedPivot + Vector3{-5, 0, 0});
        world.DestroyImmediate(btn);
    }
}

TEST_F(ZarnCameraControlsTest, PanButtonStopsAtThePanBounds) {
    // The box is given as centre and size, so a size of 2 lets the pivot go 1 from the centre.
    // Speed 10 for 0.5 s asks for 5 and stops at 1.
    cam->panBounds = Bounds({0, 0, 0}, {2, 2, 2});
    auto* btn = widget->AddComponent<PanBtn>();
    btn->direction = PanBtn::Direction::Up;
    btn->speed = 10;
    btn->OnPress(true);
    world.Tick(0.5f);
    ExpectNear(cam->pivot, {0, 1, 0});
}

TEST_F(ZarnCameraControlsTest, OrbitThumbTurnsByTheLeashedKnobDeflection) {
    struct Case {
        Vector2 pointer;
        Vector2 expectedKnob;
        float pitchDelta, yawDelta;
    };
    // The turn per tick is deflection / knobLeash * maxSpeed * time. Pointer (103, 104) is (3, 4)
    // off centre, so yaw gets 3 / 10 * 20 * 0.5 = 3, and pitch, which falls as the pointer rises,
    // gets -4. Pointer (130, 100) is 30 off and is pulled back to 10, which gives the full 10.
    const Case cases[] = {
        {{130, 100}, {110, 100}, 0, 10},  // beyond the leash: full deflection
        {{103, 104}, {103, 104}, -4, 3},  // inside it: the pointer itself
        {{100, 70}, {100, 90}, 10, 0},
        {{100, 100}, {100, 100}, 0, 0},
    };
    widget->transform()->SetPosition({100, 100, 0});
    GameObject* knobObject = world.CreateGameObject("Knob", widget->transform());
    auto* thumb = widget->AddComponent<OrbitThumb>();
    thumb->knob = knobObject->transform();
    thumb->maxSpeed = 20;
    thumb->knobLeash = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer.x * 1000 + c.pointer.y);
        cam->pyz.x = 0;
        cam->pyz.y = 0;
        thumb->OnPress(true);
        EXPECT_TRUE(cam->lockControls);
        // The finger on the stick is the pointer, and a touch that must not orbit meanwhile.
        Input::SetTouches({Touch{1, c.pointer, {}, TouchPhase::Began}});
        world.Tick(0.5f);
        Input::SetTouches({Touch{1, c.pointer, {}, TouchPhase::Moved}});
        world.Tick(0.5f);
        Vector3 knob = knobObject->transform()->position();
        EXPECT_NEAR(knob.x, c.expectedKnob.x, 1e-3f);
        EXPECT_NEAR(knob.y, c.expectedKnob.y, 1e-3f);
        // Two ticks of 0.5 s have passed since the press, so the delta of one tick counts twice.
        EXPECT_NEAR(cam->pyz.x, 2 * c.pitchDelta, 1e-3f);
        EXPECT_NEAR(cam->pyz.y, 2 * c.yawDelta, 1e-3f);

        // Letting go recentres the knob and unlocks the camera. Unlike a finger drag it leaves no
        // momentum, so yaw is the same after another tick.
        thumb->OnPress(false);
        Input::SetTouches({Touch{1, c.pointer, {}, TouchPhase::Ended}});
        world.Tick(0.5f);
        EXPECT_FALSE(cam->lockControls);
        ExpectNear(knobObject->transform()->localPosition(), {0, 0, 0});
        EXPECT_NEAR(cam->pyz.y, 2 * c.yawDelta, 1e-3f);
    }
}

TEST_F(ZarnCameraControlsTest, IgnoredWidgetFreezesTheCameraUntilReleased) {
    auto* freeze = widget->AddComponent<IgnoreCameraControls>();
    // The 10 px drag turns yaw by 2 and the lift frame adds 70 % of that, 1.4, which makes the 3.4
    // below.
    Input::SetTouches({Touch{1, {500, 300}, {}, TouchPhase::Began}});
    world.Tick();
    Input::SetTouches({Touch{1, {510, 300}, {}, TouchPhase::Moved}});
    world.Tick();
    Input::SetTouches({Touch{1, {510, 300}, {}, TouchPhase::Ended}});
    world.Tick();
    ASSERT_NEAR(cam->pyz.y, 3.4f, 1e-4f);  // coasting after the drag
    Vector3 position = cam->transform()->position();

    // A second finger presses the widget and drags across the screen.
    freeze->OnPress(true);
    Input::SetTouches({Touch{2, {800, 300}, {}, TouchPhase::Began}});
    world.Tick();
    Input::SetTouches({Touch{2, {900, 400}, {}, TouchPhase::Moved}});
    world.Tick();
    // Neither the second finger's 100 px drag nor the leftover momentum may turn the view while
    // the widget is held.
    EXPECT_NEAR(cam->pyz.y, 3.4f, 1e-4f);
    ExpectNear(cam->transform()->position(), position);

    freeze->OnPress(false);
    Input::SetTouches({Touch{2, {900, 400}, {}, TouchPhase::Ended}});
    world.Tick();
    // The step after 1.4 is 1.4 * 0.7 = 0.98, so the frozen frames took nothing off the momentum.
    EXPECT_NEAR(cam->pyz.y, 3.4f + 0.98f, 1e-4f);  // momentum resumes where it stopped
    EXPECT_EQ(cam->currentControl(), ZarnCamera::ControlModes::None);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ZarnCameraControlsTest, ZoomSliderSetsZoomAndFollowsItWithoutFeedback) {
    auto* slider = widget->AddComponent<UISlider>();
    auto* binding = widget->AddComponent<ZoomSlider>();
    binding->slider = slider;
    int notifications = 0;
    slider->onChange.AddListener([&](float v) {
        ++notifications;
        binding->OnValueChange(v);
    });
    auto* btn = world.CreateGameObject("ZoomIn")->AddComponent<ZoomBtn>();
    btn->speed = 10;

    // Slider values 0 to 1 span the zoom range 1 to 8, so 0.5 means 1 + 0.5 * 7 = 4.5. Zoom
    // changes at once, the transform with the next tick.
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(cam->pyz.z, 4.5f);
    world.Tick(0.1f);
    EXPECT_NEAR(cam->transform()->position().z, -4.5f, 1e-4f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);

    btn->OnPress(true);
    world.Tick(0.1f);  // zoom 3.5
    EXPECT_NEAR(slider->value(), 2.5f / 7, 1e-5f);
    world.Tick(1.0f);  // far below the minimum before the camera clamps it
    EXPECT_FLOAT_EQ(cam->pyz.z, 1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // Only the SetValue call has notified. Had the slider also fired while following the button,
    // it would have written its own value back into the zoom.
    EXPECT_EQ(notifications, 1);

    cam->zoomClamp = {3, 3};  // an empty range must not divide by zero
    world.Tick(0.1f);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->SetValue(1);
    EXPECT_FLOAT_EQ(cam->pyz.z, 3);
}

TEST_F(ZarnCameraControlsTest, ControlsWithoutACameraDoNothing) {
    // The object is gone once the tick has run, so instance is checked after it, and cam must not
    // be used from here on.
    world.Destroy(cam->gameObject());
    world.Tick();
    ASSERT_EQ(ZarnCamera::instance, nullptr);
    auto* zoom = widget->AddComponent<ZoomBtn>();
    auto* pan = widget->AddComponent<PanBtn>();
    auto* thumb = widget->AddComponent<OrbitThumb>();
    auto* freeze = widget->AddComponent<IgnoreCameraControls>();
    auto* zoomSlider = widget->AddComponent<ZoomSlider>();
    zoomSlider->slider = widget->AddComponent<UISlider>();
    // There is nothing to compare from here on: the test passes if every handler and tick returns
    // without a camera.
    zoomSlider->OnValueChange(0.5f);
    zoom->OnPress(true);
    pan->OnPress(true);
    thumb->OnPress(true);
    freeze->OnPress(true);
    world.Tick();
    thumb->OnPress(false);
    freeze->OnPress(false);
    world.Tick();
}

}  // namespace
}  // namespace StandardConfigurator::testing
