/*
 * Feeds browser touch events and page messages in by hand and checks what the game side sees frame
 * by frame. For touches, events go to BrowserTouchInput, Frame() advances one frame, and the test
 * compares the returned summary and the Input queries. The state behind these calls is static, so
 * the touch fixture resets it around a test. The last two tests cover the queue of page messages
 * and the quoting of texts put into scripts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/World.h"
#include "platform/web/BrowserHostPage.h"
#include "platform/web/BrowserTouchInput.h"

namespace {

// What one frame sees after the browser's touch events: "id:phase" per touch,
// then the primary pointer's button.
std::string Frame() {
    // The touches must be fed before BeginFrame, which makes them the state of the new frame.
    BrowserTouchInput::FeedFrame();
    Input::BeginFrame();
    std::string out;
    for (const Touch& t : Input::touches()) {
        // The phase's number picks the name, so this list has to keep the order of TouchPhase.
        const char* phase[] = {"began", "moved", "still", "ended", "canceled"};
        out += std::to_string(t.fingerId) + ":" + phase[static_cast<int>(t.phase)] + " ";
    }
    return out + (Input::GetMouseButton(0) ? "down" : "up");
}

class BrowserTouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sides hold state between calls; a finger left over from another test would show up
        // in the first frame here.
        Input::Reset();
        BrowserTouchInput::Reset();
    }
    void TearDown() override {
        Input::Reset();
        BrowserTouchInput::Reset();
    }
};

TEST_F(BrowserTouchInputTest, FingersGetPhasesPerFrameAndTheFirstIsThePointer) {
    BrowserTouchInput::Began(7, {100, 50});
    EXPECT_EQ(Frame(), "7:began down");
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 50));
    // No event came since the last frame, yet the finger is still listed, as "still".
    EXPECT_EQ(Frame(), "7:still down");
    BrowserTouchInput::Moved(7, {120, 50});
    BrowserTouchInput::Began(8, {300, 60});
    EXPECT_EQ(Frame(), "7:moved 8:began down");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, 0));
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 50));
    // The second finger never moves the pointer; lifting the first releases it.
    BrowserTouchInput::Moved(8, {320, 60});
    BrowserTouchInput::Ended(7, false);
    // A lifted finger is listed for one more frame with its end phase, and is gone in the frame
    // after.
    EXPECT_EQ(Frame(), "7:ended 8:moved up");
    EXPECT_EQ(Input::mousePosition(), Vector2(120, 50));
    // The flag tells a canceled touch from a lifted one.
    BrowserTouchInput::Ended(8, true);
    EXPECT_EQ(Frame(), "8:canceled up");
    EXPECT_EQ(Frame(), "up");
}

TEST_F(BrowserTouchInputTest, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    BrowserTouchInput::Began(1, {10, 10});
    BrowserTouchInput::Ended(1, false);
    // The touch shows its end a frame later, but the pointer has already gone down and up in this
    // one.
    EXPECT_EQ(Frame(), "1:began up");
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the press and the release both count
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Frame(), "1:ended up");
    EXPECT_EQ(Frame(), "up");
}

// A swipe whose start, moves and end all come between two frames begins where
// the finger went down, moves to where it went, then ends there.
TEST_F(BrowserTouchInputTest, ASwipeBetweenTwoFramesBeginsMovesAndEndsInTurn) {
    BrowserTouchInput::Began(1, {10, 10});
    BrowserTouchInput::Moved(1, {100, 10});
    BrowserTouchInput::Moved(1, {200, 10});
    BrowserTouchInput::Ended(1, false);
    EXPECT_EQ(Frame(), "1:began down");
    EXPECT_EQ(Input::pointerPosition(), Vector2(10, 10));
    // The two moves between the frames merge into one step from 10 to 200, hence the delta of 190.
    EXPECT_EQ(Frame(), "1:moved down");
    EXPECT_EQ(Input::pointerPosition(), Vector2(200, 10));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(190, 0));
    EXPECT_EQ(Frame(), "1:ended up");
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::pointerPosition(), Vector2(200, 10));
    EXPECT_EQ(Frame(), "up");
}

TEST(BrowserHostPageTest, PageMessagesWaitForTheFrameAndArriveInOrder) {
    World world;
    std::vector<std::string> got;
    HostPage::RegisterOperation("Loader", "GetAttributes", [&](const std::string& a) {
        got.push_back(a);
        if (a == "id=1") BrowserHostPage::Queue({"Loader", "GetAttributes", "later"});  // waits for the next delivery
    });
    BrowserHostPage::Queue({"Loader", "GetAttributes", "id=1"});
    BrowserHostPage::Queue({"Loader", "GetAttributes", "id=2"});
    EXPECT_TRUE(got.empty());
    BrowserHostPage::DeliverPending();
    // The message queued by the handler during this delivery is held back, so a handler that
    // queues again cannot keep one delivery running forever.
    EXPECT_EQ(got, (std::vector<std::string>{"id=1", "id=2"}));
    EXPECT_EQ(BrowserHostPage::pending(), 1u);
    BrowserHostPage::DeliverPending();
    EXPECT_EQ(got, (std::vector<std::string>{"id=1", "id=2", "later"}));
    EXPECT_EQ(BrowserHostPage::pending(), 0u);
}

TEST(HostPageTest, ScriptLiteralsKeepOutsideTextsInsideTheirQuotes) {
    struct Case {
        const char* text;
        const char* literal;
    };
    // Unescaped, the quote in the second text would end the literal and the rest would run as
    // script. In the last one the valid two-byte character stays as it is and only the stray byte
    // becomes U+FFFD.
    const Case cases[] = {
        {"https://shop.example/cart?p=", "\"https://shop.example/cart?p=\""},
        {"a\"); alert(1); (\"", "\"a\\\"); alert(1); (\\\"\""},
        {"back\\slash\nline", "\"back\\\\slash\\nline\""},
        {"\xC3\xA6\xFF", "\"\xC3\xA6\xEF\xBF\xBD\""},  // invalid UTF-8 is replaced, not passed on
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPage::ScriptLiteral(c.text), c.literal) << c.text;
}

}  // namespace
