/*
 * Scripts mouse, wheel and touch input frame by frame and checks which UI object receives which
 * pointer event, and in what order. Input is set first and then a world tick delivers it, so
 * expectations are read after the tick; raycasts are also queried directly, without any input.
 * UIProbe components append what they receive to one static journal, which the fixture clears and
 * the tests compare as a whole list. The scroll tests put a clipped list of tiles on the same
 * fixture and measure how far its content moved. The last test builds its own worlds, because it
 * checks what remains after one of them ends.
 */
#include <sstream>

#include "UITestFixture.h"
#include "platform/input/Touch.h"
#include "platform/ui/IUIClickHandler.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIHoverHandler.h"
#include "platform/ui/IUIPressHandler.h"
#include "platform/ui/IUIScrollHandler.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIDragScrollView.h"
#include "platform/ui/UIEventPass.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

namespace {

// Writes every pointer event it receives into a shared journal.
class UIProbe : public Component,
                public IUIPressHandler,
                public IUIClickHandler,
                public IUIDragHandler,
                public IUIHoverHandler,
                public IUIScrollHandler {
    SKARVO_TYPE(UIProbe, Component)

public:
    // One list serves all probes, so entries from different objects keep their relative order.
    // Being a function-local static, it also outlives the world and its components.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> j;
        return j;
    }
    std::string tag;
    void OnPress(bool p) override { Log(p ? "press" : "release"); }
    void OnClick() override { Log("click"); }
    void OnDragStart() override { Log("dragstart"); }
    // Stream formatting prints whole floats without decimals, so a move of (10, 5) becomes "drag
    // 10,5". The expected strings rely on deltas that are whole numbers.
    void OnDrag(Vector2 d) override {
        std::ostringstream s;
        s << "drag " << d.x << "," << d.y;
        Log(s.str());
    }
    void OnDragEnd() override { Log("dragend"); }
    void OnHover(bool over) override { Log(over ? "enter" : "leave"); }
    // The delta is not recorded; the journal shows only that a scroll arrived.
    void OnScroll(float delta) override { Log("scroll"); }

private:
    // Entries have the form "tag:event", for example "tile:press".
    void Log(const std::string& what) { journal().push_back(tag + ":" + what); }
};
SKARVO_DEFINE_TYPE(UIProbe)

using Journal = std::vector<std::string>;

class UIEventTest : public UITest {
protected:
    // The journal is static and still holds what an earlier test in the same process wrote, so it
    // is emptied before the test body runs.
    UIEventTest() { UIProbe::journal().clear(); }
    UIProbe* Probe(UIWidget* w, const std::string& tag) {
        auto* p = w->gameObject()->AddComponent<UIProbe>();
        p->tag = tag;
        return p;
    }
    Journal& journal() { return UIProbe::journal(); }
};

// The button covers x 100 to 180 and y 100 to 140, so (120, 110) is inside. Pressing alone must
// not raise onClick; the release does, and the frame after it adds no second click.
TEST_F(UIEventTest, ClickOnButtonRaisesOnClickOnce) {
    UIWidget* w = AddWidget("Button", {100, 100}, {80, 40});
    auto* button = w->gameObject()->AddComponent<UIButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Down({120, 110});
    EXPECT_EQ(UIEventSystem::selectedObject(), w->gameObject());
    EXPECT_EQ(UIEventSystem::hoveredObject(), w->gameObject());
    EXPECT_EQ(button->state(), UIButton::State::Pressed);
    EXPECT_EQ(clicks, 0);
    Up();
    EXPECT_EQ(clicks, 1);
    // Selection lasts through the release frame only.
    EXPECT_EQ(UIEventSystem::selectedObject(), w->gameObject());
    world.Tick();
    EXPECT_EQ(UIEventSystem::selectedObject(), nullptr);
    EXPECT_EQ(button->state(), UIButton::State::Hover);
    EXPECT_EQ(clicks, 1);

    Click({300, 300});  // outside
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventTest, EventsArriveInOrderAndADragCancelsTheClick) {
    Probe(AddWidget("Tile", {100, 100}, {200, 200}), "tile");
    Click({150, 150});
    // Enter comes before press although both happen in the same frame: the pointer arrives and
    // presses in a single Down.
    EXPECT_EQ(journal(), (Journal{"tile:enter", "tile:press", "tile:release", "tile:click"}));

    journal().clear();
    // The pointer has rested on the tile since the click above, so this press brings no second
    // enter.
    Down({150, 150});
    MoveTo({152, 150});  // within the 4-pixel threshold
    // The first delta is measured from the press point, not from the last small move: 160 - 150 =
    // 10, where 160 - 152 would give 8. The next one is frame to frame: (170, 155) - (160, 150) =
    // (10, 5).
    MoveTo({160, 150});
    MoveTo({170, 155});
    Up();
    EXPECT_EQ(journal(), (Journal{"tile:press", "tile:dragstart", "tile:drag 10,0", "tile:drag 10,5", "tile:dragend",
                                  "tile:release"}));
}

// The pressed widget owns the release: A gets it although the pointer is over B by then, and B
// sees only the hover. Neither gets a click.
TEST_F(UIEventTest, ReleaseAwayFromThePressedWidgetIsNoClick) {
    Probe(AddWidget("A", {100, 100}, {50, 50}), "a");
    Probe(AddWidget("B", {400, 100}, {50, 50}), "b");
    auto* cam = world.CreateGameObject("Cam", root->transform())->AddComponent<UICamera>();
    // The move is 300 pixels long, far over the default threshold, and would otherwise put drag
    // events in the journal.
    cam->mouseDragThreshold = 1000;  // the move below stays a press
    Down({120, 120});
    MoveTo({420, 120});
    Up();
    EXPECT_EQ(journal(), (Journal{"a:enter", "a:press", "a:leave", "b:enter", "a:release"}));
}

TEST_F(UIEventTest, TopmostWidgetTakesThePress) {
    GameObject* low = world.CreateGameObject("Low Panel", root->transform());
    low->AddComponent<UIPanel>()->depth = 0;
    GameObject* high = world.CreateGameObject("High Panel", root->transform());
    high->AddComponent<UIPanel>()->depth = 1;

    // Both widgets cover the same area, so only depth can decide. Front is created later but has
    // the lower depth, which shows that creation order does not win.
    UIWidget* back = AddWidget("Back", {0, 0}, {400, 400}, low);
    UIWidget* front = AddWidget("Front", {0, 0}, {400, 400}, low);
    back->depth = 5;
    front->depth = 2;
    EXPECT_EQ(UIEventPass::Raycast({10, 10}), back);  // higher depth in the same panel

    UIWidget* onTop = AddWidget("Higher panel", {0, 0}, {100, 100}, high);
    onTop->depth = -10;
    EXPECT_EQ(UIEventPass::Raycast({10, 10}), onTop);  // panel depth comes first
    // The full list runs from topmost to bottommost: panel depth first, then widget depth within a
    // panel, so -10 in the high panel still precedes 5 in the low one.
    EXPECT_EQ(UIEventPass::RaycastAll({10, 10}), (std::vector<UIWidget*>{onTop, back, front}));
    // The widget in the high panel ends at 100, so this point falls to the panel below.
    EXPECT_EQ(UIEventPass::Raycast({200, 200}), back);
}

TEST_F(UIEventTest, OnlyVisibleRaycastTargetsUnderAnActiveRootAreHit) {
    struct Case {
        const char* name;
        void (*setup)(UIWidget*);
    };
    // Each setup breaks one condition for being hit. The lambdas must stay free of captures to
    // convert to plain function pointers, which is why they reach the root through
    // World::Current() and not through the fixture.
    const Case cases[] = {
        {"not a raycast target", [](UIWidget* w) { w->raycastTarget = false; }},
        {"transparent", [](UIWidget* w) { w->SetAlpha(0); }},
        {"parent panel transparent",
         [](UIWidget* w) { w->gameObject()->parentObject()->GetComponent<UIPanel>()->alpha = 0; }},
        {"clipped away",
         [](UIWidget* w) {
             auto* p = w->gameObject()->parentObject()->GetComponent<UIPanel>();
             p->clipping = true;
             p->clipRect = Rect(0, 0, 50, 50);
         }},
        {"disabled widget", [](UIWidget* w) { w->SetEnabled(false); }},
        {"inactive object", [](UIWidget* w) { w->gameObject()->SetActive(false); }},
        {"root disabled",
         [](UIWidget*) { World::Current().Find("UI Root")->GetComponent<UIRoot>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have switched the shared root off, so it is switched on again before each
        // one; this keeps the order of the table free.
        World::Current().Find("UI Root")->GetComponent<UIRoot>()->SetEnabled(true);
        GameObject* holder = world.CreateGameObject("Holder", root->transform());
        holder->AddComponent<UIPanel>();
        UIWidget* w = AddWidget("W", {100, 100}, {100, 100}, holder);
        // The widget has to be hit before the setup runs, or the nullptr afterwards would prove
        // nothing about the setup.
        ASSERT_EQ(UIEventPass::Raycast({150, 150}), w);
        c.setup(w);
        EXPECT_EQ(UIEventPass::Raycast({150, 150}), nullptr);
        // The next case puts its widget in the same place, where a leftover one could take the hit
        // that the ASSERT above expects.
        world.Destroy(holder);
        world.Tick();
    }

    // A widget outside every UIRoot.
    GameObject* loose = world.CreateGameObject("Loose");
    auto* w = loose->AddComponent<UIWidget>();
    w->raycastTarget = true;
    loose->transform()->SetPosition({150, 150, 0});
    EXPECT_EQ(UIEventPass::Raycast({150, 150}), nullptr);
}

TEST_F(UIEventTest, NothingUnderThePointerMeansTheFallThroughObject) {
    GameObject* fallThrough = world.CreateGameObject("Fall Through", root->transform());
    auto* probe = fallThrough->AddComponent<UIProbe>();
    probe->tag = "fall";
    UIWidget* w = AddWidget("W", {0, 0}, {100, 100});

    MoveTo({50, 50});
    EXPECT_EQ(UIEventSystem::hoveredObject(), w->gameObject());
    EXPECT_EQ(UIEventSystem::lastEventPosition(), Vector2(50, 50));

    MoveTo({500, 500});
    EXPECT_EQ(UIEventSystem::hoveredObject(), nullptr);  // no fall-through object yet
    UIEventSystem::SetFallThrough(fallThrough);
    // The click lands on no widget, so the fall-through object plays the part of the hit object:
    // it is hovered, selected and sent the whole event sequence. W has no probe and leaves nothing
    // in the journal.
    Click({600, 500});
    EXPECT_EQ(UIEventSystem::hoveredObject(), fallThrough);
    EXPECT_EQ(UIEventSystem::selectedObject(), fallThrough);
    EXPECT_EQ(UIEventSystem::lastEventPosition(), Vector2(600, 500));
    EXPECT_EQ(journal(), (Journal{"fall:enter", "fall:press", "fall:release", "fall:click"}));
}

TEST_F(UIEventTest, TheFirstTouchActsAsThePointer) {
    Probe(AddWidget("Tile", {100, 100}, {100, 100}), "tile");
    Input::SetTouches({Touch{7, {150, 150}, {}, TouchPhase::Began}});
    world.Tick();
    EXPECT_EQ(UIEventSystem::selectedObject(), world.Find("Tile"));
    Input::SetTouches({Touch{7, {150, 150}, {}, TouchPhase::Ended}});
    world.Tick();
    EXPECT_EQ(journal(), (Journal{"tile:enter", "tile:press", "tile:release", "tile:click"}));

    journal().clear();
    // The second touch brings no enter, since the tile is still the hovered object after the first
    // touch ended.
    Input::SetTouches({Touch{7, {150, 150}, {}, TouchPhase::Began}});
    world.Tick();
    Input::SetTouches({Touch{7, {150, 150}, {}, TouchPhase::Canceled}});
    world.Tick();
    EXPECT_EQ(journal(), (Journal{"tile:press", "tile:release"}));  // a cancelled touch is no click
}

TEST_F(UIEventTest, EventsTravelUpToTheNearestHandler) {
    // Parent is not a raycast target, so it can't be hit itself; what its probe records must have
    // come up from Child.
    UIWidget* parent = AddWidget("Parent", {0, 0}, {300, 300}, nullptr, false);
    Probe(parent, "parent");
    UIWidget* child = AddWidget("Child", {10, 10}, {50, 50}, parent->gameObject());
    // 100 pixels in 4 steps gives four drags of 25. The pointer passes the right edge of Child, x
    // = 60, on the second step, yet the drags keep going to the handler found at the press.
    DragPath({20, 20}, {120, 20});
    // Hover stays on the child; press, drag and release reach the parent.
    EXPECT_EQ(journal(), (Journal{"parent:press", "parent:dragstart", "parent:drag 25,0", "parent:drag 25,0",
                                  "parent:drag 25,0", "parent:drag 25,0", "parent:dragend", "parent:release"}));
    journal().clear();
    Click({20, 20});
    EXPECT_EQ(journal(), (Journal{"parent:press", "parent:release", "parent:click"}));

    journal().clear();
    // With a handler on Child itself the events stop there and Parent gets none. The pointer was
    // already over Child when the probe was added, so no enter is written either.
    Probe(child, "child");
    Click({20, 20});
    EXPECT_EQ(journal(), (Journal{"child:press", "child:release", "child:click"}));
}

TEST_F(UIEventTest, UICameraMaskLimitsTheLayersThatTakeEvents) {
    UIWidget* w = AddWidget("W", {0, 0}, {100, 100});
    w->gameObject()->layer = 5;
    auto* cam = world.CreateGameObject("Cam", root->transform())->AddComponent<UICamera>();
    EXPECT_EQ(UIEventPass::Raycast({50, 50}), w);
    // Clears only bit 5, the layer of W, and leaves the other layers able to take events.
    cam->eventReceiverMask = ~(1u << 5);
    EXPECT_EQ(UIEventPass::Raycast({50, 50}), nullptr);
}

// A vertical list: a clipping panel 200 high showing the top of 10 tiles 50 high.
class UIScrollTest : public UIEventTest {
protected:
    // The clip rectangle is relative to the panel at y = 500, so it shows y 300 to 500 on the
    // screen. Tile i has its bottom edge at 450 - 50 * i: tiles 0 to 3 fill the window, tile 1
    // lies at 400 to 450, and tile 9 ends at 0.
    UIScrollTest() {
        GameObject* viewObject = world.CreateGameObject("List", root->transform());
        viewObject->transform()->SetPosition({100, 500, 0});
        panel = viewObject->AddComponent<UIPanel>();
        panel->clipping = true;
        panel->clipRect = Rect(0, -200, 100, 200);
        view = viewObject->AddComponent<UIScrollView>();
        view->movement = UIScrollView::Movement::Vertical;
        // Without momentum or spring the content stops where the drag leaves it, so tests can
        // compare exact positions. A test that wants coasting sets the effect itself.
        view->dragEffect = UIScrollView::DragEffect::None;
        for (int i = 0; i < 10; ++i) {
            UIWidget* tile = AddWidget("Tile" + std::to_string(i), {100, 450.0f - 50 * i}, {100, 50}, viewObject);
            tiles.push_back(tile->gameObject()->AddComponent<UIDragScrollView>());
        }
        world.Tick();
    }
    // The list object itself moves when scrolled: it rests at 500 with the first tile at the top,
    // and grows as the content moves up.
    float ContentY() const { return view->transform()->position().y; }

    UIPanel* panel = nullptr;
    UIScrollView* view = nullptr;
    std::vector<UIDragScrollView*> tiles;
};

// After 100 pixels of travel the bottom edge of tile i is at 550 - 50 * i, so y = 320 lies in tile
// 5, which covers 300 to 350. At rest that tile was below the window.
TEST_F(UIScrollTest, DraggingATileScrollsTheList) {
    DragPath({150, 420}, {150, 520});
    EXPECT_FLOAT_EQ(ContentY(), 600);
    EXPECT_EQ(view->contentOffset(), Vector2(0, 100));
    // The visible area stays put on the screen.
    EXPECT_FLOAT_EQ(panel->worldClipRect().yMin(), 300);
    // The tile that slid under the top edge is no longer hit; the one that came up is.
    EXPECT_EQ(UIEventPass::Raycast({150, 320}), tiles[5]->gameObject()->GetComponent<UIWidget>());
}

TEST_F(UIScrollTest, ListStaysWithinItsContent) {
    DragPath({150, 420}, {150, 220});  // pull down past the top
    EXPECT_FLOAT_EQ(ContentY(), 500);
    // 680 pixels in 8 steps of 85, of which only the first 300 can move the content.
    DragPath({150, 320}, {150, 1000}, 8);  // push far beyond the last tile
    EXPECT_FLOAT_EQ(ContentY(), 800);       // 500 of content minus the 200 shown
}

TEST_F(UIScrollTest, DisabledDragForwarderDoesNotScroll) {
    // The press at y = 420 lands on tile 1, while the later one at 470 lands on tile 0, whose
    // forwarder is still enabled.
    tiles[1]->SetEnabled(false);
    DragPath({150, 420}, {150, 520});
    EXPECT_FLOAT_EQ(ContentY(), 500);
    // Its neighbours still scroll the list.
    DragPath({150, 470}, {150, 520});
    EXPECT_FLOAT_EQ(ContentY(), 550);
}

// A tile that hands its drag on (a product leaving the menu) puts the list back, still.
TEST_F(UIScrollTest, DisablingTheForwarderMidDragPutsTheListBackAndStopsIt) {
    Down({150, 420});
    MoveTo({150, 450});
    EXPECT_FLOAT_EQ(ContentY(), 530);
    EXPECT_TRUE(view->isPressed());
    // Disabling takes effect within the call, before any tick: the press on the view ends and the
    // 30 pixels already scrolled are taken back. The mouse button is still down, so the move that
    // follows checks that the list has let go.
    tiles[1]->SetEnabled(false);
    EXPECT_FALSE(view->isPressed());
    EXPECT_FLOAT_EQ(ContentY(), 500);
    MoveTo({150, 500});
    Up();
    EXPECT_FLOAT_EQ(ContentY(), 500);
    EXPECT_FALSE(view->isMoving());
}

TEST_F(UIScrollTest, ADragThatSetsOffAcrossTheListDoesNotScrollIt) {
    // 80 pixels across against 30 along the scroll axis leaves the list alone; the second drag, 20
    // across and 50 along, moves it.
    DragPath({150, 420}, {230, 450});
    EXPECT_FLOAT_EQ(ContentY(), 500);
    DragPath({150, 420}, {170, 470});  // mostly along: it scrolls
    EXPECT_GT(ContentY(), 500);
}

TEST_F(UIScrollTest, WheelOverATileScrolls) {
    // The wheel goes to what is under the pointer, so the pointer must be over a tile first.
    MoveTo({150, 420});
    Input::AddScroll(-1);  // towards the user: further down the list
    world.Tick();
    EXPECT_FLOAT_EQ(ContentY(), 500 + view->scrollWheelFactor);
    Input::AddScroll(5);
    world.Tick();
    EXPECT_FLOAT_EQ(ContentY(), 500);  // not past the top
}

TEST_F(UIScrollTest, MomentumCarriesTheListOnAndSpringsBack) {
    view->dragEffect = UIScrollView::DragEffect::MomentumAndSpring;
    DragPath({150, 420}, {150, 520});
    float released = ContentY();
    for (int i = 0; i < 10; ++i) world.Tick();
    EXPECT_GT(ContentY(), released);  // coasted on

    DragPath({150, 420}, {150, 120});  // pulled down past the top: allowed while held
    // The frame limit turns a list that never settles into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 200 && view->isMoving(); ++i) world.Tick();
    EXPECT_NEAR(ContentY(), 500, 0.5f);
    EXPECT_FALSE(view->isMoving());
}

TEST_F(UIScrollTest, DragAmountPlacesTheContent) {
    // The amount is a fraction of the 300 pixels of possible travel: 1 gives 500 + 300 = 800, and
    // 0.5 gives 650.
    view->SetDragAmount(0, 1);
    EXPECT_FLOAT_EQ(ContentY(), 800);
    EXPECT_FLOAT_EQ(view->dragAmount().y, 1);
    view->SetDragAmount(0, 0.5f);
    EXPECT_FLOAT_EQ(ContentY(), 650);
    view->ResetPosition();
    EXPECT_FLOAT_EQ(ContentY(), 500);
}

}  // namespace

// The pointer state lives in the world: a press held when a world ends, its
// hovered, selected and fall-through objects and its UI cameras are not seen
// without a world nor in the next one.
TEST(UIWorldEventTest, PointerStateEndsWithItsWorld) {
    Screen::Set(1280, 720, 96);
    {
        World world;
        GameObject* root = world.CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
        root->AddComponent<UICamera>();
        GameObject* go = world.CreateGameObject("W", root->transform());
        auto* w = go->AddComponent<UIWidget>();
        // With this pivot and no offset the widget covers 0 to 100 on both axes, so the mouse at
        // (50, 50) hits it.
        w->pivot = UIWidget::Pivot::BottomLeft;
        w->SetDimensions(100, 100);
        w->raycastTarget = true;
        UIEventSystem::SetFallThrough(root);
        Input::SetMousePosition({50, 50});
        Input::SetMouseButton(0, true);
        world.Tick();
        // These are preconditions: the world must hold a press, a selection and a camera before
        // its end can be shown to drop them. The button is deliberately not released in this
        // scope.
        ASSERT_TRUE(UIEventPass::isPressing());
        ASSERT_EQ(UIEventSystem::selectedObject(), go);
        ASSERT_EQ(UICamera::list().size(), 1u);
    }
    // No world exists at this point, so these queries must cope without one.
    EXPECT_FALSE(UIEventPass::isPressing());
    EXPECT_EQ(UICamera::list().size(), 0u);
    World next;
    // The new world has no UI objects, so what it reports after a frame could only come from the
    // old one.
    next.Tick();
    EXPECT_FALSE(UIEventPass::isPressing());
    EXPECT_EQ(UIEventSystem::selectedObject(), nullptr);
    EXPECT_EQ(UIEventSystem::hoveredObject(), nullptr);
    EXPECT_EQ(UIEventSystem::fallThrough(), nullptr);
    EXPECT_EQ(UIEventSystem::lastEventPosition(), Vector2());
    EXPECT_EQ(UICamera::list().size(), 0u);
}
