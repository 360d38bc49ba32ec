/*
 * Exercises the interface components one or a few at a time, on small scenes assembled in code
 * instead of the authored interface. A typical test adds components to objects under the root,
 * ticks the world so that they start, then acts through a pointer click, a key or a direct call
 * and reads the components' state back. Screen, Browser, HostPage, the current window and the
 * current series are reached through static calls, so they are shared by the whole process and
 * what a test sets there can outlast its world. Expected numbers are written out in tables of
 * cases, with the case named in the failure trace.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DataTestSupport.h"
#include "data/server/DealerData.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/AppVersion.h"
#include "platform/system/Browser.h"
#include "platform/system/Time.h"
#include "platform/ui/TweenAlpha.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIPlayTween.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/window/Screen.h"
#include "support/ScriptedPointer.h"
#include "ui/ActiveIfMesse.h"
#include "ui/ActiveStateDebugger.h"
#include "ui/BetterEvent.h"
#include "ui/ButtonTemplate.h"
#include "ui/ButtonTooltip.h"
#include "ui/CloseExternalLoadScreen.h"
#include "ui/Console.h"
#include "ui/FormFactor.h"
#include "ui/FormFactorLayout.h"
#include "ui/Hyperlink.h"
#include "ui/InterfaceScaler.h"
#include "ui/LeftMenu.h"
#include "ui/LogoResources.h"
#include "ui/NumberInput.h"
#include "ui/SolidWidget.h"
#include "ui/ToggleActive.h"
#include "ui/TovikNav.h"
#include "ui/UICameraAdder.h"
#include "ui/UIDragScrollViewConstrained.h"
#include "ui/UITablePlus.h"
#include "ui/VersionLabel.h"
#include "ui/WindowBase.h"

namespace {

// Counts the rebuilds the left menu asks of its product list.
class CountingMenu : public Component {
    SKARVO_TYPE(CountingMenu, Component)

public:
    int setups = 0;
    void Setup() { ++setups; }
    void Reflect(Reflector& r) override {
        Component::Reflect(r);
        // LeftMenu can't know this test type, so it reaches Setup by its reflected name. Without
        // this entry setups would stay at 0.
        r.Method("Setup", &CountingMenu::Setup);
    }
};
SKARVO_DEFINE_TYPE(CountingMenu)

// Widgets built in code under one root; clicks go through the widget kit.
class InterfaceWidgetsTest : public ::testing::Test {
protected:
    InterfaceWidgetsTest() : pointer(world) {
        // Set before the root exists, and again for each test, since other tests here resize the
        // screen.
        Screen::Set(1280, 720, 96);
        root = world.CreateGameObject("Root");
        root->AddComponent<UIRoot>();
    }

    // A window whose tween group fades a panel.
    WindowBase* MakeWindow(const std::string& name) {
        GameObject* go = world.CreateGameObject(name, root->transform());
        auto* fade = go->AddComponent<TweenAlpha>();
        // Disabled so that the fade doesn't run by itself; it waits for the UIPlayTween below to
        // start it.
        fade->SetEnabled(false);
        fade->from = 0;
        fade->to = 1;
        fade->duration = 0.2f;
        auto* play = go->AddComponent<UIPlayTween>();
        // Manual means no pointer event starts the tween, which leaves WindowBase in charge
        // through its tweener.
        play->trigger = UIPlayTween::Trigger::Manual;
        play->tweenTarget = go;
        auto* w = go->AddComponent<WindowBase>();
        w->tweener = play;
        return w;
    }
    SolidWidget* MakeButton(const std::string& name, Vector2 corner, Color color = Color::white()) {
        GameObject* parent = nullptr;
        GameObject* go = world.CreateGameObject(name, (parent ? parent : root)->transform());
        go->transform()->SetPosition({corner.x, corner.y, 0});
        auto* w = go->AddComponent<SolidWidget>();
        // With the pivot at the bottom left, corner is the button's lower left. A corner of {100,
        // 100} covers x 100 to 220 and y 100 to 144, so its centre is {160, 122}, the point the
        // tests click.
        w->pivot = UIWidget::Pivot::BottomLeft;
        w->SetDimensions(120, 44);
        // Lets the pointer hit the widget; without it the clicks would pass the button by.
        w->raycastTarget = true;
        w->color = color;
        go->AddComponent<UIButton>();
        return w;
    }
    void Click(Vector2 at) {
        pointer.MoveTo(at);
        pointer.Down(at);
        pointer.Up();
    }

    // Declared before pointer, which is constructed on it: members are initialised in this order
    // and destroyed in reverse.
    World world;
    LogCapture log;
    ScriptedPointer pointer;
    GameObject* root = nullptr;
};

TEST_F(InterfaceWidgetsTest, OneWindowOpenAtATime) {
    WindowBase* a = MakeWindow("A");
    WindowBase* b = MakeWindow("B");
    world.Tick();  // both start closed
    EXPECT_EQ(WindowBase::current(), nullptr);
    std::vector<std::string> changes;
    // The listener gets the window that became current, or null when the current one closes.
    WindowBase::onChange().AddListener([&](WindowBase* w) { changes.push_back(w ? w->gameObject()->name : "null"); });
    int opened = 0;
    b->onOpen.AddListener([&] { ++opened; });
    // A direction of 1 means the fade plays towards shown, -1 towards hidden.
    auto fade = [](WindowBase* w) { return w->gameObject()->GetComponent<TweenAlpha>(); };

    a->Open();
    b->Open();
    // Opening B first closes A, so listeners see null between the two names and never two windows
    // at once.
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "null", "B"}));
    EXPECT_EQ(fade(a)->direction(), -1);
    EXPECT_EQ(fade(b)->direction(), 1);
    b->Open();  // the open window closes and opens again
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "null", "B", "null", "B"}));
    // Reopening counts as a full opening, so onOpen fires for it as well.
    EXPECT_EQ(opened, 2);
    a->Close();  // not current: B stays, A still plays its hide animation
    EXPECT_EQ(WindowBase::current(), b);
    EXPECT_EQ(fade(a)->direction(), -1);
    b->Toggle();
    EXPECT_EQ(WindowBase::current(), nullptr);
    // Toggle decides by the window's own state: it closed B, which was open, and opens A, which
    // was not.
    a->Toggle();
    EXPECT_TRUE(a->open());
    EXPECT_FALSE(b->open());
}

TEST_F(InterfaceWidgetsTest, TemplateCopiesAreActiveAndKeepTheirClicks) {
    const Color normal(0.9f, 0.9f, 0.9f, 1);
    SolidWidget* pattern = MakeButton("Template", {100, 100}, normal);
    auto* t = pattern->gameObject()->AddComponent<ButtonTemplate>();
    int clicks = 0;
    pattern->gameObject()->GetComponent<UIButton>()->onClick.AddListener([&] { ++clicks; });
    world.Tick();
    EXPECT_FALSE(pattern->gameObject()->activeSelf());  // the pattern hides itself

    // Copied while the pattern is already hidden, so the copy must not inherit the inactive state
    // or the colour that came with it.
    ButtonTemplate* copy = t->CreateCopy();
    world.Tick();
    EXPECT_TRUE(copy->gameObject()->activeSelf());  // not hidden again when it starts
    EXPECT_FALSE(copy->isTemplate);
    EXPECT_EQ(copy->transform()->parent(), pattern->transform()->parent());
    // The pattern was given no label, so there is none to carry over.
    EXPECT_EQ(copy->label.get(), nullptr);
    EXPECT_EQ(copy->gameObject()->GetComponent<SolidWidget>()->color,
              normal);  // not the hidden pattern's disabled look
    // The copy stands exactly where the pattern does, but the pattern is inactive, so this click
    // can reach only the copy.
    Click({160, 122});
    EXPECT_EQ(clicks, 0);  // run-time listeners stay with the template
    int copyClicks = 0;
    // The test never assigns button on the pattern, so ButtonTemplate has to find the UIButton
    // itself.
    copy->button->onClick.AddListener([&] { ++copyClicks; });
    Click({160, 122});
    EXPECT_EQ(copyClicks, 1);
}

TEST_F(InterfaceWidgetsTest, TooltipShowsForASecondThenFades) {
    SolidWidget* button = MakeButton("Button", {100, 100});
    GameObject* tip = world.CreateGameObject("Tip", button->transform());
    auto* label = tip->AddComponent<UILabel>();
    label->SetText("Copied");
    button->gameObject()->AddComponent<ButtonTooltip>();
    world.Tick();
    EXPECT_EQ(label->GetAlpha(), 0);
    Click({160, 122});
    const float clicked = Time::time();
    // Steps the world in hundredths of a second up to the given time after the click. The small
    // slack stops float rounding from adding an extra frame. Time only moves forward, so the calls
    // must come in ascending order.
    auto alphaAt = [&](float after) {
        while (Time::time() < clicked + after - 1e-4f)
            world.Tick(0.01f);
        return label->GetAlpha();
    };
    EXPECT_NEAR(alphaAt(0.9f), 1.0f, 1e-3);
    // Half a second into a fade that lasts one second: 1 - 0.5 = 0.5. The tolerance of 0.02 is
    // worth two steps of the loop above.
    EXPECT_NEAR(alphaAt(1.5f), 0.5f, 0.02);
    EXPECT_NEAR(alphaAt(2.1f), 0.0f, 1e-3);
}

TEST_F(InterfaceWidgetsTest, LogoFollowsTheSeriesAndKeepsTheSpriteRatio) {
    auto* atlas = world.assets().Create<UIAtlas>("logos");
    // The sizes give ratios of 3 (300 by 100) and 2.5 (250 by 100), so a mixed-up sprite would
    // show in the computed height.
    atlas->sprites = {{"wide", 0, 0, 300, 100}, {"odd", 0, 100, 250, 100}};
    auto* logos = world.assets().Create<LogoResources>("logos");
    logos->logos = {{DVarString("WALL", ""), {"wide", atlas}}, {DVarString("FLOOR", ""), {"odd", atlas}}};

    GameObject* go = world.CreateGameObject("LeftMenu", root->transform());
    GameObject* logoObject = world.CreateGameObject("Logo", go->transform());
    auto* sprite = logoObject->AddComponent<UISprite>();
    auto* counter = go->AddComponent<CountingMenu>();
    auto* menu = go->AddComponent<LeftMenu>();
    menu->logo = sprite;
    menu->logoResources = logos;
    menu->productMenu = counter;
    world.Tick();

    struct Case {
        const char* key;
        int width;
        int height;
    };
    // The width is kept and the height follows from the sprite: 240 / 3 = 80 and 200 / 2.5 = 80.
    for (Case c : {Case{"WALL", 240, 80}, Case{"FLOOR", 200, 80}}) {
        SCOPED_TRACE(c.key);
        // A height of 10 matches neither logo, so the check below passes only if the menu
        // recomputed it.
        sprite->SetDimensions(c.width, 10);
        DealerData::Series s;
        s.key = c.key;
        s.serieID = c.width;
        DealerData::Series::SetCurrent(&s);
        EXPECT_TRUE(sprite->enabled());
        EXPECT_EQ(sprite->height(), c.height);
    }
    // One rebuild for each of the two series chosen in the loop.
    EXPECT_EQ(counter->setups, 2);
    DealerData::Series::SetCurrent(nullptr);
    EXPECT_FALSE(sprite->enabled());
    EXPECT_EQ(counter->setups, 3);  // the list is rebuilt without a series too

    DealerData::Series unknown;
    unknown.key = "NONE";
    // At the present width of 200 the two logos would give about 67 and 80, so a height still at
    // 33 proves that no ratio was applied for the unknown key.
    sprite->SetHeight(33);
    DealerData::Series::SetCurrent(&unknown);
    EXPECT_TRUE(log.HasWarning("Warning: Requested logo key 'NONE' but none found"));
    EXPECT_EQ(sprite->height(), 33);
    EXPECT_TRUE(sprite->spriteName.empty());
}

TEST_F(InterfaceWidgetsTest, NavigationBarHidesForWindowsOffItsList) {
    WindowBase* listed = MakeWindow("Menu");
    WindowBase* other = MakeWindow("Inspector");
    GameObject* go = world.CreateGameObject("Nav", root->transform());
    auto* fade = go->AddComponent<TweenAlpha>();
    fade->SetEnabled(false);
    auto* play = go->AddComponent<UIPlayTween>();
    play->trigger = UIPlayTween::Trigger::Manual;
    auto* nav = go->AddComponent<TovikNav>();
    nav->tweener = play;
    nav->whitelist = {listed};
    world.Tick();
    EXPECT_FALSE(go->activeSelf());  // inactive from creation on
    // The bar has to be switched on by hand before its reactions can be tested.
    go->SetActive(true);
    world.Tick();

    nav->OnWindowChanged(listed);
    EXPECT_EQ(fade->direction(), 1);
    nav->OnWindowChanged(other);
    EXPECT_EQ(fade->direction(), -1);
    // With no window open the bar comes back, just as for a window on the whitelist.
    nav->OnWindowChanged(nullptr);
    EXPECT_EQ(fade->direction(), 1);
    // Entering AR hides the bar even though no window is open.
    nav->OnARChanged(true);
    EXPECT_EQ(fade->direction(), -1);
    nav->Hide();
    nav->OnARChanged(false);  // hidden: nothing plays
    // The direction was already -1, so this fails only if leaving AR played the bar forward in
    // spite of Hide.
    EXPECT_EQ(fade->direction(), -1);
}

TEST_F(InterfaceWidgetsTest, ConsoleKeepsTheNewest101AndShowsThemNewestFirst) {
    GameObject* go = world.CreateGameObject("Console", root->transform());
    auto* text = go->AddComponent<UILabel>();
    auto* console = go->AddComponent<Console>();
    console->label = text;
    world.Tick();
    // These 149 messages and the two below make 151 entries. Keeping the newest 101 drops the
    // first 50, numbers 0 to 49, so "message 50" becomes the oldest.
    for (int i = 0; i < 149; ++i)
        Log::Info("message " + std::to_string(i));
    Log::Info("<color=lightblue>message 149</color>");
    // Longer than an entry may be, so it is stored cut to kMaxEntryLength.
    Log::Warning(std::string(1500, 'x'));
    EXPECT_EQ(console->msgs.size(), Console::kMaxEntries);
    EXPECT_EQ(console->msgs.front(), "message 50");
    EXPECT_EQ(console->msgs.back().size(), Console::kMaxEntryLength);

    EXPECT_TRUE(text->text().empty());  // closed: nothing is laid out
    // Pressed for one frame and released for the next, so that the console sees a single key press
    // and toggles once.
    Input::SetKey(console->toggleKey, true);
    world.Tick();
    Input::SetKey(console->toggleKey, false);
    world.Tick();
    ASSERT_TRUE(console->isOpen());
    // All of them, the log's colour markup in the label's.
    std::string shown = text->text();
    EXPECT_EQ(shown.substr(0, 1000), std::string(1000, 'x'));
    // The newest entry fills the first 1000 characters and one separator follows, so the second
    // newest starts at 1001. Its converted text is 36 characters long: 17 for the opening tag, 11
    // for the message and 8 for the closing tag.
    EXPECT_EQ(shown.substr(1001, 36), "[color=lightblue]message 149[/color]");
    EXPECT_EQ(shown.substr(shown.size() - 10), "message 50");
    // A tag without its closing bracket stays as it is, while the complete ones before it are
    // converted.
    EXPECT_EQ(Console::LabelMarkup("<color=red>a</color> <color=b"), "[color=red]a[/color] <color=b");
}

TEST_F(InterfaceWidgetsTest, NumberFieldParsesWholeNumbers) {
    GameObject* go = world.CreateGameObject("Count", root->transform());
    auto* field = go->AddComponent<UIInput>();
    auto* number = go->AddComponent<NumberInput>();
    number->inputField = field;
    struct Case {
        const char* text;
        int value;
        bool warns;
    };
    // The text must be a whole number from end to end: "4x" isn't read as 4. The last case exceeds
    // a 32-bit int, whose maximum is 2147483647, and counts as unreadable instead of wrapping.
    // Unreadable text gives 0 and a warning.
    for (Case c : {Case{"12", 12, false}, Case{"-7", -7, false}, Case{"abc", 0, true}, Case{"4x", 0, true},
                   Case{"", 0, true}, Case{"99999999999", 0, true}}) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, or a warning from an earlier one could answer for this one.
        log.Clear();
        field->SetValue(c.text);
        EXPECT_EQ(number->GetValue(), c.value);
        EXPECT_EQ(log.HasWarning(std::string("Could not parse ") + c.text), c.warns);
    }
    field->SetValue("abc");
    // Unreadable text counts as 0, so the field ends at 0 + 5.
    number->Add(5);
    EXPECT_EQ(field->value(), "5");
}

TEST_F(InterfaceWidgetsTest, LinkOpensItsAddressAndRefusesOthers) {
    std::vector<std::string> opened;
    // Stands in for the real launch, so the test records addresses without starting a browser.
    Browser::SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    SolidWidget* button = MakeButton("Link", {100, 100});
    auto* link = button->gameObject()->AddComponent<Hyperlink>();
    // No SHOP_URL text is supplied here, so the address given beside the key is the one that
    // opens.
    link->url = DVarString("SHOP_URL", "https://shop.skarvo.example/");
    world.Tick();
    Click({160, 122});
    EXPECT_EQ(opened, std::vector<std::string>{"https://shop.skarvo.example/"});

    // A local file, something a program would read as an option, a script, an address with a space
    // and an empty one: Open returns false for each. The count of opened addresses staying at 1
    // shows that none got as far as the opener.
    for (const char* bad : {"file:///etc/passwd", "-n", "javascript:alert(1)", "https://a b", ""})
        EXPECT_FALSE(Browser::Open(bad)) << bad;
    EXPECT_TRUE(Browser::IsAllowed("mailto:shop@skarvo.example"));
    EXPECT_EQ(opened.size(), 1u);
    // Without an opener, Open takes the desktop route tested next.
    Browser::SetOpener(nullptr);

    // On the desktop the address goes to xdg-open as one argument, no shell in between.
    namespace fs = std::filesystem;
    fs::path bin = fs::temp_directory_path() / ("skarvo-xdg-" + std::to_string(::getpid()));
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n";
    // It needs the execute bit to be found and started through PATH.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // The &, $( ) and backticks would all mean something to a shell. The address arriving
    // unchanged shows that none interpreted it.
    const std::string address = "https://shop.skarvo.example/basket?a=1&b=$(id);`id`";
    EXPECT_TRUE(Browser::Open(address));
    setenv("PATH", path.c_str(), 1);
    std::string got;
    // The launched program runs on its own, so the file may appear late. This polls for up to 200
    // x 10 ms, or 2 seconds; a missing or empty file leaves got empty and the loop goes on.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(bin / "opened");
        std::getline(in, got);
    }
    EXPECT_EQ(got, address);
    fs::remove_all(bin);
}

TEST_F(InterfaceWidgetsTest, VersionLabelShowsTheBuildVersion) {
    GameObject* go = world.CreateGameObject("Version", root->transform());
    auto* label = go->AddComponent<UILabel>();
    go->AddComponent<VersionLabel>();
    world.Tick();
    EXPECT_EQ(label->text(), AppVersion::Get());
    // Ties the reported version to the one the build defines, so the label can't agree with a
    // stale value.
    EXPECT_EQ(AppVersion::Get(), SKARVO_PROJECT_VERSION);
}

TEST_F(InterfaceWidgetsTest, ScalerFollowsDpiAndWindowSizeWithoutDrift) {
    auto* scaler = root->AddComponent<InterfaceScaler>();
    GameObject* go = world.CreateGameObject("Title", root->transform());
    go->transform()->SetLocalPosition({40, 20, 0});
    auto* label = go->AddComponent<UILabel>();
    label->SetDimensions(200, 30);
    label->SetFontSize(20);
    world.Tick();
    EXPECT_FLOAT_EQ(scaler->scale(), 1);

    struct Case {
        int w, h;
        float dpi, scale;
    };
    // In these rows the scale equals the smaller of dpi / 96 and height / 600. 1920x1080 at 192
    // dpi gives min(2, 1.8) = 1.8, and 640x480 at 96 gives min(1, 0.8) = 0.8.
    for (Case c : {Case{1920, 1080, 192, 1.8f}, Case{2560, 1440, 192, 2}, Case{800, 600, 192, 1},
                   Case{640, 480, 96, 0.8f}, Case{1280, 720, 96, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::Set(c.w, c.h, c.dpi);
        world.Tick();
        EXPECT_NEAR(scaler->scale(), c.scale, 1e-3);
        // Sizes are expected from the authored 20, 200 and 40, not from the previous case. At 1.8
        // they are 36, 360 and 72, and the last row must bring back the authored values exactly,
        // which compounded rounding would miss.
        EXPECT_EQ(label->fontSize(), static_cast<int>(std::lround(20 * c.scale)));
        EXPECT_EQ(label->width(), static_cast<int>(std::lround(200 * c.scale)));
        EXPECT_NEAR(go->transform()->localPosition().x, 40 * c.scale, 0.01);
    }
}

TEST(FormFactorTest, ScreensAreSortedByTheirSizeInCssPixelsAndTheirPointer) {
    using Kind = FormFactor::Kind;
    struct Case {
        int w, h;
        float dpi;
        bool touch;
        Kind kind;
    };
    // CSS pixels are pixels x 96 / dpi, so 1170x2532 at 288 is 390x844. The same 844x390 shape is
    // a phone with touch and a desktop without it, while the upright shape is a phone either way.
    // A dpi of 0 must still yield a form; there 390x844 is taken as it stands.
    for (Case c : {Case{1170, 2532, 288, true, Kind::PhonePortrait}, Case{2532, 1170, 288, true, Kind::PhoneLandscape},
                   Case{780, 1688, 192, false, Kind::PhonePortrait}, Case{1688, 780, 192, false, Kind::Desktop},
                   Case{1536, 2048, 192, true, Kind::Tablet}, Case{800, 600, 96, false, Kind::Desktop},
                   Case{3840, 2160, 192, false, Kind::Desktop}, Case{640, 480, 96, false, Kind::Desktop},
                   Case{390, 844, 0, false, Kind::PhonePortrait}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.dpi));
        EXPECT_EQ(FormFactor::Of(c.w, c.h, c.dpi, c.touch), c.kind);
    }
}

// A phone gets the widget's phone placement at the phone's own density (44 authored pixels
// are 44 CSS pixels), and turning back to the desktop restores the authored one.
TEST_F(InterfaceWidgetsTest, ScalerPlacesWidgetsForThePhoneAndBack) {
    root->AddComponent<UIPanel>();  // the screen, as a rectangle to anchor to
    auto* scaler = root->AddComponent<InterfaceScaler>();
    GameObject* go = world.CreateGameObject("Sheet", root->transform());
    auto* w = go->AddComponent<UIWidget>();
    w->SetDimensions(280, 44);
    // Each anchor is a target, a fraction of its size and an offset. Left at 8 and right at 288
    // give the width of 280; bottom at 8 and top at 52 give the height of 44.
    w->leftAnchor = {root->transform(), 0, 8};
    w->rightAnchor = {root->transform(), 0, 288};
    w->bottomAnchor = {root->transform(), 0, 8};
    w->topAnchor = {root->transform(), 0, 52};
    auto* layout = go->AddComponent<FormFactorLayout>();
    FormFactorLayout::Placement sheet;
    sheet.form = "phonePortrait";
    // Fraction and offset pairs for left, right, bottom and top: from 0 to the full width, and
    // from the bottom edge up to 320.
    sheet.anchors = {0, 0, 1, 0, 0, 0, 0, 320};
    layout->placements.push_back(sheet);
    // A table of tiles takes fewer columns on the phone.
    auto* table = world.CreateGameObject("Tiles", go->transform())->AddComponent<UITable>();
    table->columns = 4;
    FormFactorLayout::Placement narrow;
    narrow.form = "phonePortrait";
    narrow.columns = 2;
    // This placement sets columns and no anchors, so it changes just the table's column count.
    table->gameObject()->AddComponent<FormFactorLayout>()->placements.push_back(narrow);
    // With touch on, 1280x720 counts as a tablet. No placement names that form, so the authored
    // layout applies.
    Screen::SetTouchScreen(true);
    struct Case {
        int w, h;
        float dpi, scale;
        FormFactor::Kind form;
        float left, right, bottom, top;  // the widget's edges in pixels
    };
    // On the phone the scale is 288 / 96 = 3, so the top edge lies at 320 x 3 = 960 and the right
    // edge at the full 1170. The third row repeats the first to show that the phone placement
    // applies again after the authored one was restored.
    for (Case c : {Case{1170, 2532, 288, 3, FormFactor::Kind::PhonePortrait, 0, 1170, 0, 960},
                   Case{1280, 720, 96, 1, FormFactor::Kind::Tablet, 8, 288, 8, 52},
                   Case{1170, 2532, 288, 3, FormFactor::Kind::PhonePortrait, 0, 1170, 0, 960}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::Set(c.w, c.h, c.dpi);
        world.Tick();
        EXPECT_EQ(scaler->form(), c.form);
        EXPECT_NEAR(scaler->scale(), c.scale, 1e-3);
        const Rect r = w->worldRect();
        EXPECT_NEAR(r.xMin(), c.left, 1);
        EXPECT_NEAR(r.xMax(), c.right, 1);
        EXPECT_NEAR(r.yMin(), c.bottom, 1);
        EXPECT_NEAR(r.yMax(), c.top, 1);
        EXPECT_EQ(table->columns, c.form == FormFactor::Kind::PhonePortrait ? 2 : 4);
    }
    // The flag outlives this test's world, so it is put back for the tests that follow.
    Screen::SetTouchScreen(false);
}

TEST_F(InterfaceWidgetsTest, TablePlusStartsFlushWithItsOrigin) {
    struct Case {
        bool removeFirstSpace;
        UITable::Direction direction;
        Vector2 first, second;
    };
    // Rows are 20 high with padding of 4 above and below, so they stand 28 apart. Normally the
    // first starts one padding in, at {8, -4}, and the second at -4 - 28 = -32. Removing the first
    // space shifts both to start at the origin, and Up mirrors the direction.
    for (Case c : {Case{true, UITable::Direction::Down, {0, 0}, {0, -28}},
                   Case{false, UITable::Direction::Down, {8, -4}, {8, -32}},
                   Case{true, UITable::Direction::Up, {0, 0}, {0, 28}}}) {
        SCOPED_TRACE(std::to_string(c.removeFirstSpace) + " " + std::to_string(static_cast<int>(c.direction)));
        GameObject* go = world.CreateGameObject("Table", root->transform());
        auto* table = go->AddComponent<UITablePlus>();
        table->columns = 1;
        table->padding = {8, 4};
        table->direction = c.direction;
        table->removeFirstSpace = c.removeFirstSpace;
        std::vector<Transform*> rows;
        for (int i = 0; i < 2; ++i) {
            GameObject* row = world.CreateGameObject("Row" + std::to_string(i), go->transform());
            auto* w = row->AddComponent<UIWidget>();
            // The pivot is the corner nearest the origin in the direction of growth, so a row's
            // local position is directly the offset being checked.
            w->pivot = c.direction == UITable::Direction::Down ? UIWidget::Pivot::TopLeft : UIWidget::Pivot::BottomLeft;
            w->SetDimensions(50, 20);
            rows.push_back(row->transform());
        }
        table->Reposition();
        EXPECT_EQ(Vector2(rows[0]->localPosition().x, rows[0]->localPosition().y), c.first);
        EXPECT_EQ(Vector2(rows[1]->localPosition().x, rows[1]->localPosition().y), c.second);
        Object::Destroy(go);
        world.Tick();
    }
}

TEST_F(InterfaceWidgetsTest, ListItemsScrollTheirListByDragNotByWheel) {
    GameObject* view = world.CreateGameObject("View", root->transform());
    view->transform()->SetPosition({100, 500, 0});
    auto* panel = view->AddComponent<UIPanel>();
    panel->clipping = true;
    // Relative to the view at {100, 500}, this shows window heights 300 to 500. Ten items of 44
    // make 440, more than fits, so there is something to scroll.
    panel->clipRect = Rect(0, -200, 300, 200);
    auto* scroll = view->AddComponent<UIScrollView>();
    // Both settings are switched off so that the final position comes from the drag itself.
    scroll->dragEffect = UIScrollView::DragEffect::None;
    scroll->restrictWithinPanel = false;
    std::vector<SolidWidget*> items;
    for (int i = 0; i < 10; ++i) {
        SolidWidget* item = MakeButton("Item" + std::to_string(i), {0, -44.0f * (i + 1)});
        item->transform()->SetParent(view->transform(), false);
        // MakeButton placed the item in the world; this sets the same offsets relative to the
        // view. Item i spans -44 x (i + 1) to -44 x i.
        item->transform()->SetLocalPosition({0, -44.0f * (i + 1), 0});
        item->gameObject()->AddComponent<UIDragScrollViewConstrained>();
        items.push_back(item);
    }
    world.Tick();
    // The second item covers window heights 412 to 456, well inside the visible part, so the
    // pointer really hits it.
    Vector2 over = items[1]->worldRect().center();
    const float start = view->transform()->localPosition().y;

    pointer.MoveTo(over);
    Input::AddScroll(-3);
    world.Tick();
    EXPECT_FLOAT_EQ(view->transform()->localPosition().y, start);  // the wheel leaves the list where it is

    pointer.Down(over);
    pointer.MoveTo(over + Vector2(0, 60), 6);
    pointer.Up();
    // Asking for more than 20 of the 60 pixels leaves room for movement used up before the drag
    // takes hold.
    EXPECT_GT(view->transform()->localPosition().y, start + 20);  // the drag scrolls it
}

// The page bridge of a web build, recording its calls.
class RecordingBridge : public IHostPageBridge {
public:
    // Keeps a reference, so the vector must outlive the bridge. HostPage owns the bridge, which is
    // why the record is kept outside it.
    explicit RecordingBridge(std::vector<std::string>& calls) : _calls(calls) {}
    void CallFunction(const std::string& name, const std::string& argument) override { _calls.push_back(name); }
    void RunScript(const std::string& script) override { _calls.push_back("script"); }

private:
    std::vector<std::string>& _calls;
};

TEST_F(InterfaceWidgetsTest, SwitchesAndDebugAids) {
    GameObject* target = world.CreateGameObject("Messe extras", root->transform());
    auto* messe = world.CreateGameObject("Messe", root->transform())->AddComponent<ActiveIfMesse>();
    messe->target = target;
    GameObject* toggled = world.CreateGameObject("Toggled", root->transform());
    auto* toggle = toggled->AddComponent<ToggleActive>();
    toggled->AddComponent<ActiveStateDebugger>();
    world.Tick();
    EXPECT_TRUE(target->activeSelf());  // no series: the series-independent mode
    DealerData::Series s;
    s.key = "WALL";
    DealerData::Series::SetCurrent(&s);
    world.Tick();
    EXPECT_FALSE(target->activeSelf());

    // Starting up may already have logged a state change; the comparison below covers just the two
    // made here.
    log.Clear();
    toggle->Toggle();
    EXPECT_FALSE(toggled->activeSelf());
    // Set is called on a component whose object is inactive, and must still be able to switch it
    // back on.
    toggle->Set(true);
    EXPECT_TRUE(toggled->activeSelf());
    EXPECT_EQ(log.Messages(Log::Level::Info), (std::vector<std::string>{"Toggled DISABLED", "Toggled ENABLED"}));

    GameObject* camera = world.CreateGameObject("Widget camera");
    auto* adder = camera->AddComponent<UICameraAdder>();
    adder->eventReceiverMask = 1u << 5;
    // Two frames give the adder time to start, create the camera with its mask and then remove
    // itself.
    world.Tick();
    world.Tick();
    ASSERT_NE(camera->GetComponent<UICamera>(), nullptr);
    EXPECT_EQ(camera->GetComponent<UICamera>()->eventReceiverMask, 1u << 5);
    EXPECT_EQ(camera->GetComponent<UICameraAdder>(), nullptr);

    // The page's own loading overlay goes once the app runs; without a page nothing happens.
    world.CreateGameObject("No page")->AddComponent<CloseExternalLoadScreen>();
    std::vector<std::string> calls;
    HostPage::SetBridge(std::make_unique<RecordingBridge>(calls));
    // The bridge is taken away again without a tick, so the page has to be called as the component
    // is added.
    world.CreateGameObject("Page")->AddComponent<CloseExternalLoadScreen>();
    HostPage::SetBridge(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"closeLoadScreen"});
}

}  // namespace
