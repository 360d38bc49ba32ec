/*
 * Drives the click manager with simulated presses, moves and releases, and checks where a product
 * ends up, how many undo steps that made and which popup appeared. A drag is either a single
 * Drag() call or Down, MoveTo and Up in that order, which lets a test look at the state while the
 * product is still held. DragRulesTest covers parts and modules moved between two wall modules,
 * new ones from the menu and refused drops. GroundingTest attaches legs to a wall module and
 * checks where it settles beside a floor module. Undo counts are compared directly, because parts
 * placed by the On and OnWall helpers add no step of their own.
 */
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "core/IClickable.h"
#include "platform/physics/BoxCollider.h"

namespace catalogue_test {
namespace {

// Two tall wall modules seen through the main camera, dragged with the
// primary pointer through the real click manager.
class DragRulesTest : public CatalogueFixture {
protected:
    // The room has to exist before a module can be put on its wall. Wall x 0.6 and -0.6 put the
    // two centres 1.2 apart, with `a` at the lower world x.
    void SetUp() override {
        AddRoom();
        a = OnWall("WALL_MODULE_70_TALL", {0.6f, 0});  // world x -0.6: the wall's x runs along world -x
        b = OnWall("WALL_MODULE_70_TALL", {-0.6f, 0});
        world.Tick();
    }
    Vector2 ScreenOfPoint(Product* carrier, int id) { return ScreenOf(Point(carrier, id)->transform()->position()); }
    // The middle of a product's first collider, where a press picks it.
    Vector2 ScreenOfPart(Product* p) {
        // The collider's centre is in the product's own space, so it goes through TransformPoint
        // first. The product itself must carry a BoxCollider, as the result is not checked.
        auto* box = p->gameObject()->GetComponent<BoxCollider>();
        return ScreenOf(p->transform()->TransformPoint(box->center));
    }
    // A product fresh from a catalogue menu: hidden, spawning, and given the
    // ongoing press (which began over empty room).
    SkarvoProduct* FromMenu(const std::string& key, Vector2 pressAt) {
        // Leaves the pointer down, so the caller has to finish with MoveTo and Up.
        Down(pressAt);
        SkarvoProduct* p = Spawn(key);
        p->gameObject()->SetActive(false);
        p->draggable()->spawning = true;
        manager->SimulateClick({p->draggable()});
        return p;
    }
    // Well past module `a` at x 0.6, so a press here picks no furniture and a drop finds no point.
    Vector2 EmptySpot() { return ScreenOfWall({1.7f, 1.1f}); }

    SkarvoProduct* a = nullptr;
    SkarvoProduct* b = nullptr;
};

TEST_F(DragRulesTest, MovingBetweenPointsIsOneUndoStep) {
    // Placing the shelf this way records no undo step, so the first drag below brings the count to
    // 1.
    SkarvoProduct* shelf = On(a, 1, "SHELF_70");
    world.Tick();
    std::vector<std::string> events;
    auto name = [](SnapPoint* p) { return p ? std::to_string(dynamic_cast<SkarvoSnapPoint*>(p)->id) : "none"; };
    SkarvoDraggableSnap::onDragStart.Add([&events](SkarvoDraggableSnap*) { events.push_back("start"); });
    SkarvoDraggableSnap::onDrag.Add([&](SkarvoDraggableSnap*, SnapPoint* p) {
        // Repeats of the same point are folded into one entry, since the number of move events in
        // a drag does not matter here. The list may still hold points passed on the way, so it is
        // checked from both ends.
        if (events.empty() || events.back() != "drag " + name(p)) events.push_back("drag " + name(p));
    });
    SkarvoDraggableSnap::onDragEnd.Add([&events](SkarvoDraggableSnap*) { events.push_back("end"); });
    Drag(ScreenOfPart(shelf), ScreenOfPoint(a, 3));
    // Guarantees that the index size() - 3 used below is valid.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "start");
    EXPECT_EQ(events[1], "drag 1");  // the point it left
    EXPECT_EQ(events[events.size() - 3], "drag 3");
    // Letting go reports an empty point after the last real one and before the end event.
    EXPECT_EQ(events[events.size() - 2], "drag none");
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(Snap(shelf)->point.get(), Point(a, 3));
    EXPECT_FALSE(Point(a, 1)->occupied());
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    EXPECT_EQ(At(a, 1), shelf);
    EXPECT_FALSE(Point(a, 3)->occupied());
    RuntimeUndo::Redo();
    EXPECT_EQ(At(a, 3), shelf);

    // Moved onto the other module.
    Drag(ScreenOfPart(shelf), ScreenOfPoint(b, 2));
    EXPECT_EQ(shelf->GetSupportProduct(), b);
    // The redo brought the first move back, so this second move makes two.
    EXPECT_EQ(RuntimeUndo::undoCount(), 2u);
}

TEST_F(DragRulesTest, DropBackOnItsOwnPointRecordsNothing) {
    SkarvoProduct* shelf = On(a, 2, "SHELF_70");
    world.Tick();
    Vector2 start = ScreenOfPart(shelf);
    Down(start);
    // Within one press the pointer moves off by (20, 6) and comes back. What counts is where the
    // shelf ends compared with where it started, not the path between.
    MoveTo(start + Vector2{20, 6});
    MoveTo(start);
    Up();
    EXPECT_EQ(At(a, 2), shelf);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

TEST_F(DragRulesTest, DropIntoEmptySpaceRemovesUndoably) {
    SkarvoProduct* shelf = On(a, 2, "SHELF_70");
    world.Tick();
    Drag(ScreenOfPart(shelf), EmptySpot());
    EXPECT_FALSE(shelf->gameObject()->activeSelf());
    EXPECT_FALSE(Point(a, 2)->occupied());
    EXPECT_TRUE(shelf->IsAlive());  // kept for the undo
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    EXPECT_EQ(At(a, 2), shelf);
    EXPECT_TRUE(shelf->gameObject()->activeSelf());
}

TEST_F(DragRulesTest, GroupPartDroppedIntoEmptySpaceTakesTheGroup) {
    // Attaching this group puts the light on point 30 and its grommet on point 61.
    for (AccessoryGroup& g : a->accessoryButtons)
        if (g.mainProduct->GetKey() == "LED_LIGHT_70") g.Attach();
    SkarvoProduct* light = At(a, 30);
    SkarvoProduct* grommet = At(a, 61);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(grommet, nullptr);
    world.Tick();
    // The light alone is dragged, yet the grommet must go with it, and one undo must bring both
    // back.
    Drag(ScreenOfPart(light), EmptySpot());
    EXPECT_FALSE(light->gameObject()->activeSelf());
    EXPECT_FALSE(grommet->gameObject()->activeSelf());
    EXPECT_EQ(RuntimeUndo::undoCount(), 2u);  // the attach, and the removal
    RuntimeUndo::Undo();
    EXPECT_EQ(At(a, 30), light);
    EXPECT_EQ(At(a, 61), grommet);
    EXPECT_TRUE(light->gameObject()->activeSelf());
}

TEST_F(DragRulesTest, NewAccessoryPlacedIsOneUndoStep) {
    // Spawning and placing count as one step, so a single undo both hides the shelf and frees the
    // point.
    SkarvoProduct* shelf = FromMenu("SHELF_70", EmptySpot());
    MoveTo(ScreenOfPoint(b, 3));
    Up();
    EXPECT_EQ(At(b, 3), shelf);
    EXPECT_TRUE(shelf->gameObject()->activeSelf());
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    EXPECT_FALSE(shelf->gameObject()->activeSelf());
    EXPECT_FALSE(Point(b, 3)->occupied());
}

TEST_F(DragRulesTest, RefusedDropNamesTheBlockingProduct) {
    // Each # in the text is replaced by the name of the blocking product, so this one, with the
    // plant in the way, becomes "Plant stands in front of the door; move Plant first".
    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        return key == "BLOCKED_POSITION" ? std::string("# stands in front of the door; move # first") : fallback;
    };
    SkarvoProduct* small = OnWall("WALL_MODULE_35", {1.5f, 0});
    SkarvoProduct* plant = Spawn("DECOR_PLANT");
    // The plant stands right at the point where the door is to go.
    plant->transform()->SetPosition(Point(small, 10)->transform()->position());
    world.Tick();

    SkarvoProduct* door = FromMenu("DOOR_35", EmptySpot());
    Ref<SkarvoProduct> placedDoor = door;  // reads empty once the door is gone
    MoveTo(ScreenOfPoint(small, 10));
    // The blocker is already known while the door is held over the point; the popup comes with the
    // release.
    EXPECT_EQ(Snap(door)->lastBlockingProduct(), plant);
    Up();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "Plant stands in front of the door; move Plant first");
    world.Tick();
    EXPECT_FALSE(placedDoor);  // a new product that found no place is gone
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    EXPECT_FALSE(Point(small, 10)->occupied());
}

TEST_F(DragRulesTest, ObstacleOfAnEarlierDragIsNotReported) {
    SkarvoProduct* shelf = On(a, 1, "SHELF_70");
    SkarvoProduct* plant = Spawn("DECOR_PLANT");
    plant->transform()->SetPosition(Point(a, 3)->transform()->position());
    world.Tick();
    // In a single press the shelf is first held over the blocked point 3 and then dropped on the
    // other module. The plant noted on the way must not turn up in a popup when the next drag
    // removes the shelf.
    Down(ScreenOfPart(shelf));
    MoveTo(ScreenOfPoint(a, 3));
    EXPECT_EQ(Snap(shelf)->lastBlockingProduct(), plant);
    MoveTo(ScreenOfPoint(b, 2));
    Up();
    ASSERT_EQ(At(b, 2), shelf);
    // Wall x -1.7 lies beyond module `b`, on the far side from the plant.
    Drag(ScreenOfPart(shelf), ScreenOfWall({-1.7f, 1.1f}));  // away from the plant
    EXPECT_FALSE(shelf->gameObject()->activeSelf());
    EXPECT_TRUE(popups.empty());
}

TEST_F(DragRulesTest, PartLockedToItsParentStaysOnIt) {
    SkarvoProduct* leg = On(a, 40, "LEG");
    On(a, 41, "LEG");
    world.Tick();
    // However far toward the other module, it only shows at its own module's points.
    Down(ScreenOfPart(leg));
    MoveTo(ScreenOfPoint(b, 42), 6);
    EXPECT_EQ(Snap(leg)->point.get(), nullptr);  // detached while dragging
    Up();
    EXPECT_EQ(leg->GetSupportProduct(), a);
    // The leg may land back on point 40, which records nothing, or on another free point of its
    // module, which is one step. Point 41 is taken by the second leg, so it cannot end there.
    SnapPoint* now = Snap(leg)->point.get();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, Point(a, 41));
    EXPECT_EQ(RuntimeUndo::undoCount(), now == Point(a, 40) ? 0u : 1u);
}

TEST_F(DragRulesTest, DraggingALockedPartMovesItsModule) {
    SkarvoProduct* module = OnWall("FLOOR_MODULE_70", {0, -1.3f});
    SkarvoProduct* plinth = On(module, 50, "PLINTH_70");
    // Sets the module down on the plinth just attached, so its lower edge stands 0.1 above the
    // floor at -1.3 before the drag begins.
    Surf(module)->CheckGrounded();
    world.Tick();
    const Vector2 before = module->surfaceCollider()->localPos();
    Drag(ScreenOfPart(plinth), ScreenOfPart(plinth) + Vector2{-60, 0});
    const Vector2 after = module->surfaceCollider()->localPos();
    // Tests just the distance, as the wall's x runs against the world's.
    EXPECT_GT(std::abs(after.x - before.x), 0.1f);
    EXPECT_NEAR(module->surfaceCollider()->rect().yMin(), -1.3f + 0.1f, 1e-4);  // still on its plinth
    EXPECT_EQ(At(module, 50), plinth);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    EXPECT_NEAR(module->surfaceCollider()->localPos().x, before.x, 1e-5);
}

TEST_F(DragRulesTest, MovingAModuleIsOneUndoStepAndItsPartsFollow) {
    SkarvoProduct* shelf = On(a, 2, "SHELF_70");
    world.Tick();
    const Vector2 start = a->surfaceCollider()->localPos();
    // A spot on the module itself rather than on the shelf, so that the press picks the module.
    const Vector2 press = ScreenOf(a->transform()->TransformPoint({0, 0.6f, 0.01f}));  // the back panel
    Drag(press, press + Vector2{0, 80});
    const Vector2 moved = a->surfaceCollider()->localPos();
    EXPECT_GT(moved.y - start.y, 0.2f);
    // The shelf must stay on its point, so its position is compared with the point's new one and
    // not with a fixed offset.
    EXPECT_NEAR(Vector3::Distance(shelf->transform()->position(), Point(a, 2)->transform()->position()), 0, 1e-5);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    EXPECT_EQ(a->surfaceCollider()->localPos(), start);
    EXPECT_NEAR(Vector3::Distance(shelf->transform()->position(), Point(a, 2)->transform()->position()), 0, 1e-5);

    Down(press);
    Up();  // a click moves nothing and records nothing
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

TEST_F(DragRulesTest, NewModuleComesWithItsPlinthInOneStep) {
    SkarvoProduct* module = FromMenu("FLOOR_MODULE_70", EmptySpot());
    // The pointer lets go at wall y -0.9, but the module has to end on its plinth with its lower
    // edge at -1.2.
    MoveTo(ScreenOfWall({1.3f, -0.9f}), 6);
    Up();
    SkarvoProduct* plinth = At(module, 50);
    ASSERT_NE(plinth, nullptr);
    EXPECT_NEAR(module->surfaceCollider()->rect().yMin(), -1.3f + 0.1f, 1e-4);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    // The plinth arrived in the same step as the module, so one undo hides both and one redo
    // restores both, with the plinth back on point 50.
    RuntimeUndo::Undo();
    EXPECT_FALSE(module->gameObject()->activeSelf());
    EXPECT_FALSE(plinth->gameObject()->activeSelf());
    RuntimeUndo::Redo();
    EXPECT_TRUE(plinth->gameObject()->activeSelf());
    EXPECT_EQ(At(module, 50), plinth);

    // A second one dropped onto the first cannot stay, and takes its plinth with it.
    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        return key == "BLOCKED_POSITION" ? std::string("# is in the way") : fallback;
    };
    SkarvoProduct* second = FromMenu("FLOOR_MODULE_70", EmptySpot());
    MoveTo(ScreenOfWall({1.3f, -0.9f}), 6);
    world.Tick();
    // The plinth is already on the module while it is still held. Both references are taken before
    // the release, because a refused module is destroyed together with its plinth.
    Ref<SkarvoProduct> secondPlinth = At(second, 50);
    ASSERT_TRUE(secondPlinth);
    Ref<SkarvoProduct> secondModule = second;  // both read empty once they are gone
    Up();
    world.Tick();
    EXPECT_FALSE(secondModule);
    EXPECT_FALSE(secondPlinth);
    // The one step left is the first module's, brought back by the redo; the refused one adds
    // none.
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], module->key.Value() + " is in the way");
}

// Held over its neighbour a module follows the pointer; dropped there it goes
// back where it came from, says what was in the way and records nothing.
TEST_F(DragRulesTest, ModuleDroppedOntoItsNeighbourGoesBackAndNamesIt) {
    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        return key == "BLOCKED_POSITION" ? std::string("# is in the way") : fallback;
    };
    const Vector2 start = a->surfaceCollider()->localPos();
    const Vector2 press = ScreenOf(a->transform()->TransformPoint({0, 0.6f, 0.01f}));
    Down(press);
    // Moves by the distance between the two modules on screen, which puts `a` right over `b`
    // whatever the camera's scale.
    MoveTo(press + (ScreenOf(b->transform()->position()) - ScreenOf(a->transform()->position())), 6);
    world.Tick();
    // The module may overlap its neighbour while held; the popup and the way back wait for the
    // release.
    EXPECT_FALSE(a->draggable()->IsValidPosition());
    EXPECT_TRUE(popups.empty());
    Up();
    EXPECT_EQ(a->surfaceCollider()->localPos(), start);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], b->key.Value() + " is in the way");

    Down(press);
    Up();  // a click on it says nothing
    EXPECT_EQ(popups.size(), 1u);
}

// A module given legs drops to the floor line plus the leg height and, where
// a neighbour stands, moves to the nearer free side.
class GroundingTest : public CatalogueFixture {
protected:
    void SetUp() override {
        AddRoom();
        neighbour = OnWall("FLOOR_MODULE_70", {0, -1.3f + 0.0001f});
        world.Tick();
    }
    // Attaching the legs sets the module down at once, so the tests read its position without
    // another Tick.
    SkarvoProduct* WithLegs(Vector2 at) {
        SkarvoProduct* m = OnWall("WALL_MODULE_70", at);
        world.Tick();
        for (AccessoryGroup& g : m->accessoryButtons)
            if (g.mainProduct->GetKey() == "LEG") g.Attach();
        return m;
    }
    SkarvoProduct* neighbour = nullptr;
};

TEST_F(GroundingTest, NearerFreeSideWins) {
    // The neighbour is 0.7 wide and centred on 0, so the free places are at 0.35 + 0.01 + 0.35 =
    // 0.71 to either side. From 0.1 the right one is 0.61 away and the left one 0.81.
    SkarvoProduct* m = WithLegs({0.1f, 0.5f});
    Vector2 at = m->surfaceCollider()->localPos();
    EXPECT_NEAR(m->surfaceCollider()->rect().yMin(), -1.3f + 0.12f, 1e-4);
    EXPECT_NEAR(at.x, 0.35f + 0.01f + 0.35f, 1e-4);  // right of the neighbour, 0.01 apart
    EXPECT_FALSE(m->surfaceCollider()->CollidesWithAnything());
    // Both candidates are logged, the losing one too. Their height of -1.18 is the floor at -1.3
    // plus the 0.12 of the legs.
    EXPECT_NE(std::find(infos.begin(), infos.end(), "LeftPos at (-0.71, -1.18)"), infos.end());
    EXPECT_NE(std::find(infos.begin(), infos.end(), "RightPos at (0.71, -1.18)"), infos.end());

    RuntimeUndo::Undo();  // the move is part of the legs' step
    EXPECT_NEAR(m->surfaceCollider()->localPos().x, 0.1f, 1e-5);
    EXPECT_NEAR(m->surfaceCollider()->localPos().y, 0.5f, 1e-5);

    // The undo has put the first module back at y 0.5, clear of the places beside the neighbour.
    // From -0.3 the left place is 0.41 away and the right one 1.01.
    SkarvoProduct* left = WithLegs({-0.3f, 0.5f});
    EXPECT_NEAR(left->surfaceCollider()->localPos().x, -0.71f, 1e-4);
}

TEST_F(GroundingTest, EquallyNearGoesRight) {
    // Both places are 0.71 away, so the tie decides.
    SkarvoProduct* m = WithLegs({0, 0.5f});
    EXPECT_NEAR(m->surfaceCollider()->localPos().x, 0.71f, 1e-4);
}

TEST_F(GroundingTest, NoFreeSideLeavesItOverlapping) {
    // The wall is 0.9 wide, while two modules side by side need 0.7 + 0.01 + 0.7 = 1.41. Neither
    // side has room, so the module keeps its x and goes on overlapping.
    Surface* narrow = RoomSurface("surfaces/wall.json", {0.9f, 2.6f}, {6, 0, kWallDistance}, {0, 180, 0});
    SkarvoProduct* under = Spawn("FLOOR_MODULE_70");
    under->surfaceCollider()->SetSurface(narrow);
    under->surfaceCollider()->SetPosition({0, -1.3f});
    SkarvoProduct* m = Spawn("WALL_MODULE_70");
    m->surfaceCollider()->SetSurface(narrow);
    m->surfaceCollider()->SetPosition({0.05f, 0.5f});
    world.Tick();
    m->accessoryButtons[0].Attach();  // legs
    EXPECT_NEAR(m->surfaceCollider()->localPos().x, 0.05f, 1e-5);
    EXPECT_TRUE(m->surfaceCollider()->CollidesWithAnything());
}

}  // namespace
}  // namespace catalogue_test
