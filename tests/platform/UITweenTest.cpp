/*
 * Runs tweens in frames of a tenth of a second and checks the values they apply, when they finish
 * and how often they report it. A tween moves between its two end values while enabled and
 * disables itself at the end, and a later play enables it again. UIPlayTween starts the tweens of
 * one group below a target and reports once when the last of them is done. Durations are chosen so
 * that a run of frames ends clearly before or after the finish.
 */
#include "UITestFixture.h"
#include "platform/render/UIDrawList.h"
#include "platform/ui/TweenAlpha.h"
#include "platform/ui/TweenColor.h"
#include "platform/ui/TweenPosition.h"
#include "platform/ui/TweenScale.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIPlayTween.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

namespace {

class UITweenTest : public UITest {
protected:
    GameObject* Object(const std::string& name) { return world.CreateGameObject(name, root->transform()); }
    // The step is fixed, so Run(3) is always 0.3 seconds of tween time, however long the test
    // really takes.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Tick(0.1f);
    }
};

// After 3 frames the tween is at 0.3 of 0.5 seconds, somewhere between the ends; after 6 it is
// past the end and must sit exactly on the target, not beyond it.
TEST_F(UITweenTest, TweenReachesItsEndAndFinishesOnce) {
    GameObject* go = Object("Moving");
    auto* tw = go->AddComponent<TweenPosition>();
    tw->from = {0, 0, 0};
    tw->to = {100, 50, 0};
    tw->duration = 0.5f;
    int finished = 0;
    tw->onFinished.AddListener([&] {
        ++finished;
        // While listeners run, current() names the tween that is finishing.
        EXPECT_EQ(UITweener::current(), tw);
    });
    Run(3);
    Vector3 mid = go->transform()->localPosition();
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(mid.x, 100);
    Run(3);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(100, 50, 0));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw->enabled());
    Run(3);
    EXPECT_EQ(finished, 1);

    // Plays back from the end to the start, and enables the tween that had switched itself off.
    // Arriving there counts as a second finish.
    tw->PlayReverse();
    Run(6);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(finished, 2);
}

TEST_F(UITweenTest, DelayHoldsTheStart) {
    GameObject* go = Object("Scaled");
    auto* tw = go->AddComponent<TweenScale>();
    tw->from = {1, 1, 1};
    tw->to = {2, 2, 2};
    tw->duration = 0.2f;
    tw->delay = 0.3f;
    tw->ResetToBeginning();
    // These 0.3 seconds are used up by the delay, so the scale has not moved. The next 3 frames
    // cover the 0.2 seconds of the tween itself.
    Run(3);
    EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1));
    Run(3);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(UITweenTest, PingPongTurnsAroundAndNeverFinishes) {
    GameObject* go = Object("Blink");
    go->AddComponent<UIWidget>();
    auto* tw = go->AddComponent<TweenAlpha>();
    tw->from = 0;
    tw->to = 1;
    tw->duration = 0.4f;
    tw->style = UITweener::Style::PingPong;
    bool finished = false;
    tw->onFinished.AddListener([&] { finished = true; });
    Run(5);  // 0.5 s: up to 1 and back by 0.1
    // 0.5 s over a 0.4 s duration is a factor of 1.25, and the 0.25 beyond the end is reflected: 1
    // - 0.25 = 0.75.
    EXPECT_NEAR(tw->tweenFactor(), 0.75f, 1e-4f);
    EXPECT_EQ(tw->direction(), -1);
    Run(20);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(tw->enabled());
}

TEST_F(UITweenTest, BeginAnimatesFromTheCurrentValue) {
    GameObject* go = Object("Item");
    go->transform()->SetLocalPosition({10, 0, 0});
    // The start value is taken from the object, here (10, 0, 0), so only the target is passed in.
    TweenPosition* tw = TweenPosition::Begin(go, 0.2f, {10, -60, 0});
    int finished = 0;
    tw->onFinished.AddListener([&] { ++finished; });
    Run(3);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(10, -60, 0));
    EXPECT_EQ(finished, 1);
    // Starting again reuses the component and drops the old listener.
    EXPECT_EQ(TweenPosition::Begin(go, 0.2f, {10, 0, 0}), tw);
    Run(3);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(10, 0, 0));
    // The second run finished too, but the listener added before it was no longer there to count
    // it.
    EXPECT_EQ(finished, 1);

    auto* w = go->AddComponent<UIWidget>();
    TweenColor::Begin(go, 0, Color(1, 0, 0, 0.5f));  // no duration: applied at once
    EXPECT_EQ(w->color, Color(1, 0, 0, 0.5f));
}

TEST_F(UITweenTest, AlphaTweenOnAPanelFadesItsWidgets) {
    GameObject* window = Object("Window");
    auto* panel = window->AddComponent<UIPanel>();
    auto* pic = AddWidget<UITexture>("Picture", {0, 0}, {10, 10}, window, false);
    pic->SetPixels(1, 1, 4, {255, 255, 255, 255});
    pic->SetAlpha(0.5f);
    TweenAlpha::Begin(window, 0.2f, 0);
    world.Tick(0.1f);
    // On an object with a panel the tween drives the panel's alpha. Halfway from 1 to 0 that is
    // 0.5, and with the picture's own 0.5 the quad gets 0.25.
    EXPECT_FLOAT_EQ(panel->alpha, 0.5f);
    UIDrawList list = BuildDrawList();
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.25f);
    world.Tick(0.1f);
    // At alpha 0 the picture is left out of the draw list altogether.
    EXPECT_TRUE(BuildDrawList().quads.empty());
}

// A window with a show/hide group of two tweens of different lengths, and one tween of another group.
class UIPlayTweenTest : public UITweenTest {
protected:
    // The tweens start disabled so that none runs before the player starts it. Fade and slide keep
    // the default group, which is also the player's; other is moved to group 2 to show that it is
    // left alone.
    UIPlayTweenTest() {
        window = Object("Window");
        window->AddComponent<UIPanel>();
        fade = window->AddComponent<TweenAlpha>();
        fade->from = 0;
        fade->to = 1;
        fade->duration = 0.2f;
        fade->SetEnabled(false);
        GameObject* body = world.CreateGameObject("Body", window->transform());
        slide = body->AddComponent<TweenPosition>();
        slide->to = {0, 100, 0};
        slide->duration = 0.5f;
        slide->SetEnabled(false);
        other = body->AddComponent<TweenScale>();
        other->tweenGroup = 2;
        other->SetEnabled(false);
        player = Object("Player")->AddComponent<UIPlayTween>();
        player->tweenTarget = window;
        player->includeChildren = true;
        player->onFinished.AddListener([this] { ++finished; });
    }
    GameObject* window = nullptr;
    TweenAlpha* fade = nullptr;
    TweenPosition* slide = nullptr;
    TweenScale* other = nullptr;
    UIPlayTween* player = nullptr;
    int finished = 0;
};

TEST_F(UIPlayTweenTest, FinishesWhenTheLongestTweenOfItsGroupDoes) {
    player->Play(true);
    EXPECT_TRUE(fade->enabled());
    EXPECT_TRUE(slide->enabled());
    EXPECT_FALSE(other->enabled());
    Run(3);
    // After 0.3 seconds the fade of 0.2 is over but the slide of 0.5 is not, so the player must
    // not report yet.
    EXPECT_FALSE(fade->enabled());
    EXPECT_EQ(finished, 0);
    Run(3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(slide->transform()->localPosition(), Vector3(0, 100, 0));

    player->Play(false);
    Run(6);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(slide->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST_F(UIPlayTweenTest, ReplayingBeforeTheEndReportsOnlyTheLastPlay) {
    player->Play(true);
    Run(1);
    player->Play(false);
    player->Play(true);
    // One second is enough for the last play to end. The two plays it replaced must not add
    // reports of their own.
    Run(10);
    EXPECT_EQ(finished, 1);
}

TEST_F(UIPlayTweenTest, HidesAndShowsTheTargetWhenAsked) {
    player->disableWhenFinished = UIPlayTween::DisableCondition::DisableAfterReverse;
    player->ifDisabledOnPlay = UIPlayTween::EnableCondition::EnableThenPlay;
    // Playing in reverse ends with the window switched off. The forward play then has to switch it
    // on within the call, before any frame, and leaves it on at its end because the condition
    // applies to reverse only.
    player->Play(false);
    Run(6);
    EXPECT_FALSE(window->activeSelf());
    player->Play(true);
    EXPECT_TRUE(window->activeSelf());
    Run(6);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(finished, 2);
}

TEST_F(UIPlayTweenTest, NothingToPlayFinishesAtOnce) {
    player->tweenGroup = 9;
    player->Play(true);
    // No tween has group 9, so there is no finish to wait for and the report comes from within
    // Play, without a tick.
    EXPECT_EQ(finished, 1);
}

TEST_F(UIPlayTweenTest, ClickOnTheTriggerPlays) {
    UIWidget* button = AddWidget("Button", {0, 0}, {50, 50});
    // This player sits on the button itself, so the click reaches it directly, and the fixture's
    // own player stays unused. Direction 1 shows that the click plays forward.
    auto* onButton = button->gameObject()->AddComponent<UIPlayTween>();
    onButton->tweenTarget = window;
    onButton->includeChildren = true;
    Click({10, 10});
    EXPECT_TRUE(slide->enabled());
    EXPECT_EQ(slide->direction(), 1);
}

}  // namespace
