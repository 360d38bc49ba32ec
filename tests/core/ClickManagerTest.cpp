/*
 * Drives a ClickManager with a scripted pointer and checks which receivers hear a press, drag,
 * release or click, and in what order. Probes on a door and on its parent cabinet write their
 * calls to one static journal, which the tests compare with an expected list. A press picks its
 * receivers, and they stay the target until release unless SimulateClick puts others in their
 * place. Several tests also watch the orbit camera's lock flag and the count of clicks on nothing.
 * Interface state is set by hand through UIEventSystem before the pointer goes down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "core/ClickManager.h"
#include "core/IClickable.h"
#include "core/ZarnCamera.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRoot.h"

using namespace StandardConfigurator;
using core_test::Pointer;

// Records every pointer call it receives into a shared journal.
class ClickProbe : public Component, public IClickable {
    SKARVO_TYPE(ClickProbe, Component)

public:
    // A function-local static, so probes on different objects share one list and the order between
    // objects can be compared. It outlives a single test, which is why SetUp clears it.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }
    std::string tag;

    void OnPress(bool isDown) override { journal().push_back(tag + (isDown ? ":press" : ":release")); }
    void OnClick() override { journal().push_back(tag + ":click"); }
    void OnDrag() override { journal().push_back(tag + ":drag"); }
};

SKARVO_DEFINE_TYPE(ClickProbe)

namespace {

using Journal = std::vector<std::string>;

ClickProbe* AddProbe(GameObject* go, const std::string& tag) {
    auto* p = go->AddComponent<ClickProbe>();
    p->tag = tag;
    return p;
}

// A camera, the manager, and a cabinet with a door straight ahead at the
// screen centre; the door's collider is the one the press ray hits.
class ClickManagerTest : public ::testing::Test {
protected:
    // Puts three probes on the door, the middle one disabled, and one on its parent. The cabinet
    // has no collider of its own, so a press reaches it only by way of the door.
    void SetUp() override {
        ClickProbe::journal().clear();
        core_test::AddMainCamera(world);
        manager = world.CreateGameObject("Click Manager")->AddComponent<ClickManager>();
        manager->onClickNothing.AddListener([this] { ++nothingClicks; });

        cabinet = world.CreateGameObject("Cabinet");
        cabinet->transform()->SetPosition({0, 0, 5});
        AddProbe(cabinet, "cabinet");
        door = core_test::CreateBox(world, "Door", {0, 0, 5}, cabinet->transform());
        AddProbe(door, "door-a");
        AddProbe(door, "off")->SetEnabled(false);
        AddProbe(door, "door-b");
        world.Tick();
    }

    // An orbit camera that stays where it is: only its lock flag matters here.
    ZarnCamera* AddOrbitCamera() {
        GameObject* go = world.CreateGameObject("Orbit");
        go->transform()->SetPosition({0, 0, -10});
        auto* orbit = go->AddComponent<ZarnCamera>();
        orbit->SetEnabled(false);
        return orbit;
    }

    // A widget hierarchy: a root holding the UI camera, and a button under it.
    GameObject* AddInterface() {
        uiRoot = world.CreateGameObject("UI Root");
        uiRoot->AddComponent<UIRoot>();
        // Created before the button, so the camera is child 0 of the root and the button child 1;
        // a test below fetches the button with GetChild(1).
        world.CreateGameObject("UI Camera", uiRoot->transform())->AddComponent<UICamera>();
        return world.CreateGameObject("Button", uiRoot->transform());
    }

    Journal& journal() { return ClickProbe::journal(); }
    Vector2 centre() const { return core_test::ScreenCentre(); }

    // Declared before the pointer, whose initialiser takes it: members are built in declaration
    // order.
    World world;
    Pointer pointer{world};
    ClickManager* manager = nullptr;
    GameObject* cabinet = nullptr;
    GameObject* door = nullptr;
    GameObject* uiRoot = nullptr;
    int nothingClicks = 0;
};

TEST_F(ClickManagerTest, InstanceIsSetOnWake) { EXPECT_EQ(ClickManager::instance, manager); }

// The door's probes are called in the order they were added, then the parent's. On release each
// receiver gets both its release and its click before the next one gets either. The disabled probe
// stays silent throughout.
TEST_F(ClickManagerTest, ClickGoesToHitObjectThenParentsInOrder) {
    ZarnCamera* orbit = AddOrbitCamera();
    pointer.Down(centre());
    EXPECT_EQ(journal(), (Journal{"door-a:press", "door-b:press", "cabinet:press"}));
    EXPECT_TRUE(orbit->lockControls);
    pointer.MoveTo(centre() + Vector2{3, 3});  // within the threshold: still a click
    EXPECT_EQ(journal().size(), 3u);
    journal().clear();
    pointer.Up();
    EXPECT_EQ(journal(), (Journal{"door-a:release", "door-a:click", "door-b:release", "door-b:click",
                                  "cabinet:release", "cabinet:click"}));
    EXPECT_FALSE(orbit->lockControls);
    EXPECT_EQ(nothingClicks, 0);
}

TEST_F(ClickManagerTest, TapInOneFrameIsPressThenClick) {
    pointer.Tap(centre());
    EXPECT_EQ(journal(), (Journal{"door-a:press", "door-b:press", "cabinet:press", "door-a:release",
                                  "door-a:click", "door-b:release", "door-b:click", "cabinet:release",
                                  "cabinet:click"}));
}

TEST_F(ClickManagerTest, DragStaysDragUntilReleaseAndGivesNoClick) {
    // At this density the threshold is 12.8 pixels, so the 20 pixel move below starts a drag.
    Screen::SetDpi(160);
    pointer.Down(centre());
    journal().clear();
    pointer.MoveTo(centre() + Vector2{20, 0});
    EXPECT_EQ(journal(), (Journal{"door-a:drag", "door-b:drag", "cabinet:drag"}));
    journal().clear();
    pointer.MoveTo(centre());  // back inside the threshold
    pointer.MoveTo(centre());  // not moving at all
    // Two moves times three live receivers. Once begun, a drag is reported on each of these
    // frames, even with the pointer back at its start or standing still.
    EXPECT_EQ(journal().size(), 6u);
    journal().clear();
    pointer.Up();
    EXPECT_EQ(journal(), (Journal{"door-a:release", "door-b:release", "cabinet:release"}));
    EXPECT_EQ(nothingClicks, 0);
}

// From 25 to 1000 the threshold is the density times 0.08: 160 gives 12.8, 25 gives 2 and 1000
// gives 80. Values outside that range, here 0, 24.9 and 1001, fall back to 12. The rows pin both
// ends of the range as still scaled.
TEST_F(ClickManagerTest, DragThresholdFollowsScreenDensity) {
    struct Case {
        float dpi;
        float threshold;
    };
    const Case cases[] = {{160, 12.8f}, {0, 12}, {1001, 12}, {24.9f, 12}, {25, 2}, {1000, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dpi " + std::to_string(c.dpi));
        EXPECT_FLOAT_EQ(ClickManager::DragThreshold(c.dpi), c.threshold);

        Screen::SetDpi(c.dpi);
        pointer.Down(centre());
        journal().clear();
        // A quarter pixel short of the threshold must stay silent and a quarter pixel past it must
        // reach all three live receivers. The margin keeps the test off exact float equality.
        pointer.MoveTo(centre() + Vector2{0, c.threshold - 0.25f});
        EXPECT_TRUE(journal().empty());
        pointer.MoveTo(centre() + Vector2{0, c.threshold + 0.25f});
        EXPECT_EQ(journal().size(), 3u);
        pointer.Up();
    }
}

TEST_F(ClickManagerTest, PressOnNothingRaisesClickNothingOnlyWithoutDrag) {
    Screen::SetDpi(160);
    ZarnCamera* orbit = AddOrbitCamera();
    const Vector2 empty{20, 20};
    pointer.Down(empty);
    EXPECT_FALSE(orbit->lockControls);  // nothing pressed: the camera keeps orbiting
    pointer.Up();
    EXPECT_EQ(nothingClicks, 1);

    pointer.Down(empty);
    // 20 pixels is over the 12.8 threshold, so this press was a drag and the counter stays at 1.
    pointer.MoveTo(empty + Vector2{20, 0});
    pointer.Up();
    EXPECT_EQ(nothingClicks, 1);

    pointer.Tap(empty);
    EXPECT_EQ(nothingClicks, 2);
    EXPECT_TRUE(journal().empty());
}

TEST_F(ClickManagerTest, LayerMaskLimitsWhatThePressHits) {
    door->layer = 3;
    // Clears bit 3 alone, so only the door's layer is left out. The ray then finds nothing and the
    // tap counts as a click on nothing.
    manager->layerMask = ~(1u << 3);
    pointer.Tap(centre());
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(nothingClicks, 1);
}

// A press on a widget gives neither receiver calls nor a click on nothing, yet it still locks the
// orbit camera until release. The button is selected before Down, so the press counts as an
// interface press from its first frame.
TEST_F(ClickManagerTest, PressOnInterfaceNeverReachesTheScene) {
    Screen::SetDpi(160);
    ZarnCamera* orbit = AddOrbitCamera();
    GameObject* button = AddInterface();
    UIEventSystem::SetSelected(button);
    pointer.Down(centre());
    EXPECT_TRUE(orbit->lockControls);
    pointer.MoveTo(centre() + Vector2{40, 0});
    pointer.MoveTo(centre() + Vector2{80, 0});
    EXPECT_TRUE(orbit->lockControls);
    pointer.Up();
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(nothingClicks, 0);
    EXPECT_FALSE(orbit->lockControls);
}

TEST_F(ClickManagerTest, SelectedInterfaceRootDoesNotCountAsInterface) {
    AddInterface();
    struct Case {
        const char* name;
        GameObject* selected;
        bool overUI;
    };
    const Case cases[] = {{"nothing", nullptr, false}, {"camera root", uiRoot, false},
                          {"button", uiRoot->transform()->GetChild(1)->gameObject(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIEventSystem::SetSelected(c.selected);
        EXPECT_EQ(manager->isOverUI(), c.overUI);
        journal().clear();
        pointer.Tap(centre());
        // The journal stays empty exactly when the press counted as interface, so the value of
        // isOverUI is checked against where the tap really went.
        EXPECT_EQ(journal().empty(), c.overUI);
    }
}

// Where isOverUI follows the selected object, this static check follows the hovered one. The
// fall-through object has the same parent as the button and still gives false, and the door fails
// because no UIRoot stands above it.
TEST_F(ClickManagerTest, HoverTestNeedsAWidgetUnderAUIRoot) {
    GameObject* button = AddInterface();
    GameObject* fallThrough = world.CreateGameObject("Fall Through", uiRoot->transform());
    UIEventSystem::SetFallThrough(fallThrough);
    struct Case {
        const char* name;
        GameObject* hovered;
        bool over;
    };
    const Case cases[] = {{"nothing", nullptr, false},
                          {"fall-through", fallThrough, false},
                          {"widget", button, true},
                          {"scene object", door, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIEventSystem::SetHovered(c.hovered);
        EXPECT_EQ(ClickManager::IsPointerOverUI(), c.over);
    }
}

TEST_F(ClickManagerTest, WorksWithoutOrbitCamera) {
    // The fixture makes no orbit camera. Both an interface press and a scene drag must therefore
    // get through their locking and unlocking with a null instance.
    ASSERT_EQ(ZarnCamera::instance, nullptr);
    UIEventSystem::SetSelected(AddInterface());
    pointer.Tap(centre());
    UIEventSystem::SetSelected(nullptr);
    pointer.Down(centre());
    pointer.MoveTo(centre() + Vector2{50, 0});
    pointer.Up();
    EXPECT_EQ(journal(), (Journal{"door-a:press", "door-b:press", "cabinet:press", "door-a:drag", "door-b:drag",
                                  "cabinet:drag", "door-a:release", "door-b:release", "cabinet:release"}));
}

TEST_F(ClickManagerTest, ReceiverDestroyedDuringPressIsSkipped) {
    pointer.Down(centre());
    // Index 2 is door-b, because GetComponents also lists the disabled probe at index 1. The tick
    // lets the destruction take effect while the press is still held.
    world.Destroy(door->GetComponents<ClickProbe>()[2]);
    world.Tick();
    journal().clear();
    pointer.Up();
    EXPECT_EQ(journal(), (Journal{"door-a:release", "door-a:click", "cabinet:release", "cabinet:click"}));
}

TEST_F(ClickManagerTest, SimulateClickReplacesTheReceivers) {
    Screen::SetDpi(160);
    GameObject* shelf = world.CreateGameObject("Shelf");
    auto* shelfProbe = AddProbe(shelf, "shelf");
    pointer.Down(centre());
    journal().clear();
    // The new receiver is pressed within this call. The door's probes drop out without a release,
    // as the two journals below show.
    manager->SimulateClick({shelfProbe});
    EXPECT_EQ(journal(), (Journal{"shelf:press"}));
    journal().clear();
    pointer.MoveTo(centre() + Vector2{30, 0});
    pointer.Up();
    EXPECT_EQ(journal(), (Journal{"shelf:drag", "shelf:release"}));
}

// The threshold of a handed-over press counts from where that press began,
// not from where some earlier press did.
TEST_F(ClickManagerTest, HandedOverPressMeasuresDragFromItsOwnStart) {
    Screen::SetDpi(160);
    GameObject* shelf = world.CreateGameObject("Shelf");
    auto* shelfProbe = AddProbe(shelf, "shelf");
    // Leaves an earlier press start at x 130. The press that is handed over begins at 100, so the
    // last move to 132 is 32 pixels away and over the 12.8 threshold; measured from 130 it would
    // be 2 pixels and no drag would come.
    pointer.Tap({130, 100});
    UIEventSystem::SetSelected(AddInterface());
    pointer.Down({100, 100});
    pointer.MoveTo({130, 100});
    manager->SimulateClick({shelfProbe});
    pointer.MoveTo({132, 100});
    EXPECT_EQ(journal(), (Journal{"shelf:press", "shelf:drag"}));
}

}  // namespace
