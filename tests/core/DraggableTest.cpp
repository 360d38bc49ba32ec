/*
 * Tests the life of a drag, from the first move past the threshold to the release, and which
 * contacts make a dragged product's position invalid. Pointer input goes through a real
 * ClickManager, which calls the DragProbe, and the probe notes each step with the state it sees at
 * that moment. The collision tests use no pointer: they place boxes by hand, run a tick for the
 * physics step and then read isColliding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "core/ClickManager.h"
#include "core/Draggable.h"
#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/ZarnCamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRoot.h"

using namespace StandardConfigurator;
using core_test::Pointer;

// A draggable that records its drag steps and the state it sees in each.
class DragProbe : public Draggable {
    SKARVO_TYPE(DragProbe, Draggable)

public:
    std::vector<std::string> steps;

    // Adds "+current" only if the drag is already registered when this hook runs, so a test can
    // tell that the state is set before the hook is called.
    void OnDragStart() override {
        steps.push_back(std::string("start") + (dragging() && current() == this ? "+current" : ""));
    }
    // The base call comes first because it is what starts the drag: on the first drag frame it
    // runs OnDragStart, which gives "start" before "drag". Without it no drag would begin.
    void OnDrag() override {
        Draggable::OnDrag();
        steps.push_back("drag");
    }
    // By the time this hook runs the drag state must be cleared, while spawning must still hold
    // its old value. The expected step is therefore "end+spawning", and "+still-dragging" would
    // mean the order had changed.
    void OnDragEnd() override {
        steps.push_back(std::string("end") + (dragging() || current() ? "+still-dragging" : "") +
                        (spawning ? "+spawning" : ""));
    }
    void OnClick() override { steps.push_back("click"); }
};

SKARVO_DEFINE_TYPE(DragProbe)

namespace {

using Steps = std::vector<std::string>;

class DraggableTest : public ::testing::Test {
protected:
    void SetUp() override {
        core_test::AddMainCamera(world);
        // Gives a drag threshold of 12.8 pixels, so the moves of 20 and 30 pixels used below count
        // as drags.
        Screen::SetDpi(160);
        manager = world.CreateGameObject("Click Manager")->AddComponent<ClickManager>();
    }

    // A product with a draggable and a solid box; set `trigger` for a trigger box instead.
    DragProbe* CreateDraggable(const std::string& name, Vector3 position, bool trigger = false) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPosition(position);
        core_test::AddBox(go, {1, 1, 1}, trigger);
        go->AddComponent<SurfaceCollider>();
        go->AddComponent<Product>();
        return go->AddComponent<DragProbe>();
    }

    World world;
    Pointer pointer{world};
    ClickManager* manager = nullptr;
};

// The press alone does not start a drag; the first move past the threshold does. That one move
// gives both "start+current" and "drag", the second move only "drag". The spawning flag survives
// until the end hook has run and is false afterwards.
TEST_F(DraggableTest, DragStartsOnFirstDragFrameAndEndsOnRelease) {
    DragProbe* drag = CreateDraggable("Cabinet", {0, 0, 5});
    drag->spawning = true;
    Vector2 c = core_test::ScreenCentre();
    pointer.Down(c);
    EXPECT_FALSE(drag->dragging());
    pointer.MoveTo(c + Vector2{20, 0});
    pointer.MoveTo(c + Vector2{40, 0});
    EXPECT_TRUE(drag->dragging());
    EXPECT_EQ(Draggable::current(), drag);
    pointer.Up();
    EXPECT_EQ(drag->steps, (Steps{"start+current", "drag", "drag", "end+spawning"}));
    EXPECT_FALSE(drag->dragging());
    EXPECT_EQ(Draggable::current(), nullptr);
    EXPECT_FALSE(drag->spawning);
}

// Without a drag there is no drag end, and so nothing resets the spawning flag.
TEST_F(DraggableTest, ClickWithoutDragLeavesDragStateAlone) {
    DragProbe* drag = CreateDraggable("Cabinet", {0, 0, 5});
    drag->spawning = true;
    pointer.Tap(core_test::ScreenCentre());
    EXPECT_EQ(drag->steps, (Steps{"click"}));
    EXPECT_TRUE(drag->spawning);
}

TEST_F(DraggableTest, ProductIsFoundOnTheSameObjectAndCached) {
    DragProbe* drag = CreateDraggable("Cabinet", {0, 0, 5});
    Product* product = drag->gameObject()->GetComponent<Product>();
    EXPECT_EQ(drag->product(), product);
    EXPECT_EQ(product->draggable(), drag);
}

// The spawner's case: the press starts on a menu tile, then a new product not
// under the pointer takes the press over.
TEST_F(DraggableTest, SimulatedPressDuringInterfacePressDragsTheNewProduct) {
    GameObject* menu = world.CreateGameObject("Menu");
    menu->AddComponent<UIRoot>();
    GameObject* tile = world.CreateGameObject("Tile", menu->transform());
    GameObject* orbitObject = world.CreateGameObject("Orbit");
    orbitObject->transform()->SetPosition({0, 0, -10});
    auto* orbit = orbitObject->AddComponent<ZarnCamera>();
    orbit->SetEnabled(false);

    UIEventSystem::SetSelected(tile);
    pointer.Down({100, 100});
    // 30 pixels from the start, so the press is already past the threshold when the new product
    // takes it over.
    pointer.MoveTo({130, 100});
    DragProbe* spawned = CreateDraggable("Spawned", {50, 0, 5});
    spawned->spawning = true;
    manager->SimulateClick({spawned->product(), spawned});
    // The takeover sends only a press, which the probe does not record. The drag starts with the
    // next pointer move.
    EXPECT_TRUE(spawned->steps.empty());
    pointer.MoveTo({160, 100});
    pointer.MoveTo({190, 100});
    EXPECT_TRUE(spawned->dragging());
    EXPECT_TRUE(orbit->lockControls);
    pointer.Up();
    EXPECT_EQ(spawned->steps, (Steps{"start+current", "drag", "drag", "end+spawning"}));
    EXPECT_FALSE(spawned->spawning);
    EXPECT_EQ(Draggable::current(), nullptr);
    EXPECT_FALSE(orbit->lockControls);
}

// P stands on a surface of the carrier and carries another product on its own
// surface; its trigger box meets one neighbour at a time.
class DraggableCollisionTest : public DraggableTest {
protected:
    void SetUp() override {
        // The carrier's top holds the dragged product, whose own top holds the carried one. Only
        // the dragged product gets a trigger box; the others are solid.
        DraggableTest::SetUp();
        carrier = CreateDraggable("Carrier", far())->gameObject();
        Surface* carrierTop = AddSurface(carrier);
        dragged = CreateDraggable("Dragged", {0, 0, 0}, true);
        dragged->gameObject()->GetComponent<SurfaceCollider>()->SetSurface(carrierTop);
        Surface* draggedTop = AddSurface(dragged->gameObject());
        carried = CreateDraggable("Carried", far())->gameObject();
        carried->GetComponent<SurfaceCollider>()->SetSurface(draggedTop);
        unrelated = CreateDraggable("Unrelated", far())->gameObject();
        room = core_test::CreateBox(world, "Room Wall", far());
        // Positions are set after the surfaces are linked, and the dragged product is brought back
        // to the origin last. The unrelated product and the room wall stay far off until a test
        // moves them in.
        for (GameObject* go : {carrier, dragged->gameObject(), carried, unrelated}) go->transform()->SetPosition(far());
        dragged->transform()->SetPosition({0, 0, 0});
        world.Tick();
    }

    Surface* AddSurface(GameObject* product) {
        return world.CreateGameObject("Top", product->transform())->AddComponent<Surface>();
    }
    static Vector3 far() { return {100, 100, 100}; }

    GameObject* carrier = nullptr;
    GameObject* carried = nullptr;
    GameObject* unrelated = nullptr;
    GameObject* room = nullptr;
    DragProbe* dragged = nullptr;
};

TEST_F(DraggableCollisionTest, OnlyUnrelatedCollidersCount) {
    // The table below means something only if both support links exist, so a missing link stops
    // the test here.
    ASSERT_EQ(dragged->product()->GetSupportProducts(), (std::vector<Product*>{carrier->GetComponent<Product>()}));
    ASSERT_EQ(dragged->product()->GetSupportedProducts(true), (std::vector<Product*>{carried->GetComponent<Product>()}));
    EXPECT_FALSE(dragged->isColliding());

    struct Case {
        const char* name;
        GameObject* other;
        bool colliding;
    };
    const Case cases[] = {{"carried product", carried, false},
                          {"carrying product", carrier, false},
                          {"unrelated product", unrelated, true},
                          {"room collider without product", room, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the dragged box at the origin spanning -0.5 to 0.5, a unit box at x 0.5 spans 0 to
        // 1, so the two overlap by half a unit. The contact is seen only after the tick.
        c.other->transform()->SetPosition({0.5f, 0, 0});
        world.Tick();
        EXPECT_EQ(dragged->isColliding(), c.colliding);
        EXPECT_EQ(dragged->IsValidPosition(), !c.colliding);
        c.other->transform()->SetPosition(far());
        world.Tick();
        EXPECT_FALSE(dragged->isColliding());  // cleared by the next physics step
    }
}

// All three boxes touch in the same step. Skipping the two related ones must neither end the
// search early nor overwrite the contact that counts.
TEST_F(DraggableCollisionTest, RelatedContactDoesNotHideAnUnrelatedOne) {
    carried->transform()->SetPosition({0.5f, 0, 0});
    carrier->transform()->SetPosition({-0.5f, 0, 0});
    unrelated->transform()->SetPosition({0, 0.5f, 0});
    world.Tick();
    EXPECT_TRUE(dragged->isColliding());
}

// The handle has no Product of its own, and a collider without a product normally counts, as the
// room wall shows. It has to be left out because it belongs to the dragged object.
TEST_F(DraggableCollisionTest, OwnCollidersNeverCount) {
    GameObject* part = world.CreateGameObject("Handle", dragged->transform());
    core_test::AddBox(part, {0.2f, 0.2f, 0.2f});
    world.Tick();
    EXPECT_FALSE(dragged->isColliding());
}

}  // namespace
