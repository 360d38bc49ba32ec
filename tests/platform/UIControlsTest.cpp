/*
 * Drives sliders, toggles and text fields with simulated pointer, key and text input, then checks
 * their state and the notifications they raise. The controls are assembled from plain widgets
 * whose parts are connected by hand, such as a slider's thumb or a field's label. Listeners append
 * to vectors, so the tests can check the order and number of changes as well as the final value.
 * The world is ticked once after the setup, before any input is sent.
 */
#include "UITestFixture.h"
#include "platform/input/KeyCode.h"
#include "platform/system/Clipboard.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIToggle.h"

namespace {

using UIControlsTest = UITest;

// A 200-pixel track from x = 100 to 300 with a 20-pixel thumb on it.
class UISliderTest : public UITest {
protected:
    UISliderTest() {
        UIWidget* track = AddWidget("Track", {100, 100}, {200, 20});
        slider = track->gameObject()->AddComponent<UISlider>();
        UIWidget* thumbWidget = AddWidget("Thumb", {190, 100}, {20, 20}, track->gameObject());
        // With a centred pivot the thumb's position is its middle, so tests can compare it
        // directly with a point on the track.
        thumbWidget->pivot = UIWidget::Pivot::Center;
        slider->thumb = thumbWidget->transform();
        fill = AddWidget("Fill", {100, 100}, {200, 20}, track->gameObject(), false);
        slider->foregroundWidget = fill;
        // Connected before the first tick, so a change raised while the slider starts up would
        // show up in the tests' exact lists.
        slider->onChange.AddListener([this](float v) { changes.push_back(v); });
        world.Tick();
    }
    UISlider* slider = nullptr;
    UIWidget* fill = nullptr;
    std::vector<float> changes;
};

TEST_F(UISliderTest, PressAndDragSetTheValue) {
    Down({150, 110});
    // The value is the pointer's distance along the track: (150 - 100) / 200 = 0.25. The small
    // change in y further down has no effect.
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    MoveTo({200, 110});
    MoveTo({250, 115});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Unclamped this would be (400 - 100) / 200 = 1.5; the value stops at 1.
    MoveTo({400, 115});  // beyond the end of the track
    Up();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // One entry for the press and one for each of the three moves; the release adds none.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(UISliderTest, ThumbAndForegroundShowTheValue) {
    // Thumb and fill are read without a tick in between, so SetValue has to update both itself.
    // Half of the 200-pixel track gives a fill of 100 and a thumb at 100 + 100 = 200.
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(slider->thumb->position().x, 200);
    EXPECT_EQ(fill->width(), 100);
    // A drag that starts on the thumb moves the slider too.
    Down({200, 110});
    MoveTo({280, 110});
    Up();
    // (280 - 100) / 200 = 0.9, which also makes the fill 0.9 * 200 = 180 wide.
    EXPECT_FLOAT_EQ(slider->value(), 0.9f);
    EXPECT_FLOAT_EQ(slider->thumb->position().x, 280);
    EXPECT_EQ(fill->width(), 180);
}

TEST_F(UISliderTest, StepsAndSilentSets) {
    // Five steps include both ends, so the allowed values are 0, 0.25, 0.5, 0.75 and 1, and others
    // snap to the nearest.
    slider->numberOfSteps = 5;
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // Passing false skips the listeners but not the snapping: 0.8 still becomes 0.75, and changes
    // keeps its single entry.
    slider->Set(0.8f, false);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f}));
}

TEST_F(UIControlsTest, TogglesOfAGroupAreExclusive) {
    std::vector<UIToggle*> tabs;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        // The tabs start at x = 100, 200 and 300 and are 80 wide, so a click at x = 320 hits the
        // third and one at 220 the second.
        UIWidget* w = AddWidget("Tab" + std::to_string(i), {100.0f + 100 * i, 100}, {80, 40});
        auto* t = w->gameObject()->AddComponent<UIToggle>();
        t->group = 4;
        t->onChange.AddListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        tabs.push_back(t);
    }
    // Has to be set before the first tick, which is when the start value is applied.
    tabs[0]->startsActive = true;
    world.Tick();
    EXPECT_TRUE(tabs[0]->value());
    EXPECT_TRUE(log.empty());  // the start value is not a change

    Click({320, 120});
    // The old tab reports going off before the new one reports going on.
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(UIToggle::GetActiveToggle(4), tabs[2]);
    Click({320, 120});  // the one that is on stays on
    EXPECT_TRUE(tabs[2]->value());
    EXPECT_EQ(log.size(), 2u);

    // Lifts the rule that a click can't turn off the group's active toggle, so the group can end
    // up with none.
    tabs[2]->optionCanBeNone = true;
    Click({320, 120});
    EXPECT_EQ(UIToggle::GetActiveToggle(4), nullptr);

    tabs[1]->SetEnabled(false);  // a disabled tab takes no clicks
    Click({220, 120});
    EXPECT_FALSE(tabs[1]->value());
}

TEST_F(UIControlsTest, ToggleWithoutGroupFlipsAndShowsItsMark) {
    UIWidget* w = AddWidget("Check", {100, 100}, {40, 40});
    auto* t = w->gameObject()->AddComponent<UIToggle>();
    UIWidget* mark = AddWidget("Mark", {100, 100}, {40, 40}, w->gameObject(), false);
    t->activeSprite = mark;
    world.Tick();
    // The mark is hidden by its alpha, not by deactivating its object.
    EXPECT_FLOAT_EQ(mark->GetAlpha(), 0);
    Click({120, 120});
    EXPECT_TRUE(t->value());
    EXPECT_FLOAT_EQ(mark->GetAlpha(), 1);
    Click({120, 120});
    EXPECT_FALSE(t->value());
}

// A text field with its label and default text, plus recorders for changes and submits. Tests give
// it the focus by clicking inside its rectangle.
class UIInputTest : public UITest {
protected:
    UIInputTest() {
        UIWidget* w = AddWidget("Field", {100, 100}, {300, 30});
        input = w->gameObject()->AddComponent<UIInput>();
        label = AddWidget<UILabel>("Text", {100, 100}, {300, 30}, w->gameObject(), false);
        input->label = label;
        input->defaultText = "E-mail";
        input->onChange.AddListener([this](const std::string& v) { changes.push_back(v); });
        input->onSubmit.AddListener([this](const std::string& v) { submitted.push_back(v); });
        // Something to click on away from the field, for taking the focus from it.
        AddWidget("Elsewhere", {600, 100}, {50, 50});
        world.Tick();
    }
    // The whole string arrives in a single tick, so it raises one change however many characters
    // it has.
    void Type(const std::string& text) {
        Input::AddText(text);
        world.Tick();
    }
    // Press and release each get a tick, so a later call with the same key counts as a new press.
    void Key(KeyCode k) {
        Input::SetKey(k, true);
        world.Tick();
        Input::SetKey(k, false);
        world.Tick();
    }
    UIInput* input = nullptr;
    UILabel* label = nullptr;
    std::vector<std::string> changes, submitted;
};

TEST_F(UIInputTest, TypingNeedsTheFocus) {
    EXPECT_EQ(label->text(), "E-mail");
    // Text that arrives without the focus is dropped, not saved up: the first change recorded
    // later is "ab".
    Type("abc");
    EXPECT_EQ(input->value(), "");
    Click({150, 110});
    EXPECT_TRUE(input->isSelected());
    EXPECT_EQ(UIInput::selection(), input);
    // Focus clears the default text from the label even though the value is still empty.
    EXPECT_EQ(label->text(), "");
    Type("ab");
    Type("c@d");
    EXPECT_EQ(input->value(), "abc@d");
    EXPECT_EQ(label->text(), "abc@d");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abc@d"}));

    Click({620, 120});
    EXPECT_FALSE(input->isSelected());
    Type("x");
    EXPECT_EQ(input->value(), "abc@d");
}

TEST_F(UIInputTest, BackspaceAndEnter) {
    Click({150, 110});
    Type("hæj");
    Type("\b");  // removes the whole last character, not a byte
    EXPECT_EQ(input->value(), "hæ");
    // This deletes the æ, which takes two bytes in UTF-8; removing one byte would leave a broken
    // character.
    Key(KeyCode::Backspace);
    EXPECT_EQ(input->value(), "h");
    // The line break submits and gives up the focus without becoming part of the value.
    Type("ello\n");
    EXPECT_EQ(submitted, (std::vector<std::string>{"hello"}));
    EXPECT_FALSE(input->isSelected());

    // The submit dropped the focus but kept the value, so after a new click Return submits "hello"
    // again.
    Click({150, 110});
    Key(KeyCode::Return);
    EXPECT_EQ(submitted, (std::vector<std::string>{"hello", "hello"}));
    // A shell that sends both the character and the key deletes only once.
    Click({150, 110});
    // Both signals reach the same tick. Handling each of them would leave "hel".
    Input::AddText("\b");
    Input::SetKey(KeyCode::Backspace, true);
    world.Tick();
    Input::SetKey(KeyCode::Backspace, false);
    EXPECT_EQ(input->value(), "hell");
}

TEST_F(UIInputTest, LimitAndValidation) {
    input->characterLimit = 4;
    input->validation = UIInput::Validation::Integer;
    Click({150, 110});
    Type("-1a2b34");
    // Rejected letters don't count towards the limit, but the minus sign does: "-", 1, 2 and 3
    // fill the four places and the last 4 is cut.
    EXPECT_EQ(input->value(), "-123");
    // The limit holds for values set from code too; the first four characters are kept.
    input->SetValue("987654");
    EXPECT_EQ(input->value(), "9876");
    EXPECT_EQ(label->text(), "9876");
}

// A paste (Ctrl+V, or a shell's own text field handing its text over) is typed:
// validated, cut to the limit, and its line breaks neither submit nor stay.
TEST_F(UIInputTest, PastedTextIsTypedNotObeyed) {
    input->characterLimit = 6;
    input->validation = UIInput::Validation::Integer;
    Clipboard::SetText("12\n3a45\b678");
    Click({150, 110});
    Type("9");
    // Control goes down before Key ticks, so the frame that sees V also sees the modifier.
    Input::SetKey(KeyCode::LeftControl, true);
    Key(KeyCode::V);
    Input::SetKey(KeyCode::LeftControl, false);
    // After the 9, the digits 1 to 5 fill the six places, and the line break, the letter and the
    // backspace are skipped. An obeyed backspace would have removed the 5 and let the 6 in, giving
    // "912346".
    EXPECT_EQ(input->value(), "912345");
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(input->isSelected());

    // Replaces the whole value instead of adding to it, under the same filtering: x and the
    // carriage return are dropped.
    input->SetTypedValue("-7x\r8");
    EXPECT_EQ(input->value(), "-78");
    EXPECT_EQ(label->text(), "-78");
    input->SetTypedValue("-78");  // unchanged: no change raised
    EXPECT_EQ(changes, (std::vector<std::string>{"9", "912345", "-78"}));
}

TEST_F(UIInputTest, TypedMarkupIsShownAsTyped) {
    Click({150, 110});
    Type("[b]x");
    EXPECT_FALSE(label->supportEncoding());
    // All four typed characters get a glyph; read as markup, "[b]" would have disappeared and left
    // only the x.
    EXPECT_EQ(label->layout().lines[0].glyphs.size(), 4u);
}

}  // namespace
