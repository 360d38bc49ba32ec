#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// Touches and the mouse reach consumers through one primary pointer.
TEST_F(InputTest, FirstTouchIsThePrimaryPointer) {
    Input::SetMousePosition({5, 5});
    Input::SetTouches({Touch{7, {100, 50}, {}, TouchPhase::Began}, Touch{8, {300, 50}, {}, TouchPhase::Began}});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_TRUE(Input::pointerIsTouch());
    EXPECT_EQ(Input::pointerPosition(), Vector2(100, 50));
    EXPECT_EQ(Input::pointerPressPosition(), Vector2(100, 50));

    Input::SetTouches({Touch{7, {140, 60}, {}, TouchPhase::Moved}});
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vector2(140, 60));
    EXPECT_EQ(Input::pointerPressPosition(), Vector2(100, 50));

    // A touch that vanishes without an end phase still ends the press.
    Input::SetTouches({});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerUp());
    EXPECT_FALSE(Input::pointerIsTouch());
    EXPECT_EQ(Input::pointerPosition(), Vector2(5, 5));
}

// With a slow frame the press is seen where the button went down; the
// movement after it comes in the next frame.
TEST_F(InputTest, MousePressKeepsWhereTheButtonWentDown) {
    Input::SetMousePosition({10, 20});
    Input::SetMouseButton(0, true);
    Input::SetMousePosition({60, 20});
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_FALSE(Input::pointerIsTouch());
    EXPECT_EQ(Input::pointerPressPosition(), Vector2(10, 20));
    EXPECT_EQ(Input::pointerPosition(), Vector2(10, 20));
    EXPECT_TRUE(Input::hadInput());
    Input::BeginFrame();
    EXPECT_TRUE(Input::hadInput());
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::pointerPosition(), Vector2(60, 20));
    EXPECT_EQ(Input::pointerPressPosition(), Vector2(10, 20));
    Input::BeginFrame();
    EXPECT_FALSE(Input::hadInput());
}

// A whole drag fed during one slow frame still arrives as a drag: the press,
// then the pointer held where it went, then the release there, then what
// came after the release. A tap stays in one frame.
TEST_F(InputTest, ADragFedDuringOneFrameIsHandedOutAsPressDragAndDrop) {
    Input::SetMousePosition({100, 100});
    Input::SetMouseButton(0, true);
    for (int x = 110; x <= 300; x += 10)
        Input::SetMousePosition({static_cast<float>(x), 100});
    Input::SetMouseButton(0, false);
    Input::SetMousePosition({320, 100});
    EXPECT_TRUE(Input::hasPendingInput());
    struct Frame {
        bool down, held, up;
        float x;
    };
    const Frame frames[] = {
        {true, true, false, 100}, {false, true, false, 300}, {false, false, true, 300}, {false, false, false, 320}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        EXPECT_TRUE(Input::hasPendingInput());
        Input::BeginFrame();
        EXPECT_EQ(Input::GetPointerDown(), f.down);
        EXPECT_EQ(Input::GetPointer(), f.held);
        EXPECT_EQ(Input::GetPointerUp(), f.up);
        EXPECT_EQ(Input::pointerPosition(), Vector2(f.x, 100));
        EXPECT_EQ(Input::pointerPressPosition(), Vector2(100, 100));
    }
    EXPECT_FALSE(Input::hasPendingInput());

    // A release after a press of an earlier frame, with no movement since: at once.
    Input::SetMouseButton(0, true);
    Input::BeginFrame();
    Input::SetMousePosition({321, 101});
    Input::SetMouseButton(0, false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerUp());

    Input::SetMouseButton(0, true);
    Input::SetMousePosition({322, 100});
    Input::SetMouseButton(0, false);
    Input::SetMouseButton(1, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::hasPendingInput());
}

TEST_F(InputTest, KeyEventsKeepTheirOrderAndModifiers) {
    Input::SetKey(KeyCode::LeftControl, true);
    Input::SetKey(KeyCode::Z, true);
    Input::SetKey(KeyCode::Z, false);
    Input::SetKey(KeyCode::LeftControl, false);
    Input::SetKey(KeyCode::Escape, true, kModShift);
    Input::BeginFrame();
    const auto& events = Input::keyEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].key, KeyCode::Z);
    EXPECT_TRUE(events[1].down && events[1].control() && !events[1].shift());
    EXPECT_FALSE(events[1].alt());
    EXPECT_EQ(events[4].key, KeyCode::Escape);
    EXPECT_TRUE(events[4].shift() && !events[4].control());
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftControl));  // released before the frame
    Input::BeginFrame();
    EXPECT_TRUE(Input::keyEvents().empty());
}

}  // namespace
