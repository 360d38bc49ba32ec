/*
 * Checks the undo history by recording commands, stepping back and forth and looking at the
 * effect. The first group records commands that just write to a log, so the order of calls and the
 * limits of both lists can be read straight from it. The room group records commands for real
 * products on a wall and compares registration, snap points and positions after each step.
 * Recording does not execute a command, so a test makes the change itself and records it as
 * already done. The history is reached without an instance and therefore outlives a single test;
 * the end of a World is what empties it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "core/ActionCommand.h"
#include "core/DespawnCommand.h"
#include "core/MultiCommand.h"
#include "core/RuntimeUndo.h"
#include "core/SetSnapCommand.h"
#include "core/SpawnCommand.h"
#include "core/SurfaceObjectMoveCommand.h"

namespace StandardConfigurator::testing {
namespace {

using Journal = std::vector<std::string>;

// Writes "undo <tag>" / "redo <tag>" into a shared log.
class LoggedCommand : public Command {
public:
    // Keeps a reference to the log, not a copy, so several commands write into one journal and
    // their relative order shows.
    LoggedCommand(Journal& log, std::string tag) : _log(log), _tag(std::move(tag)) {}
    void Undo() override { _log.push_back("undo " + _tag); }
    void Redo() override { _log.push_back("redo " + _tag); }

private:
    Journal& _log;
    std::string _tag;
};

class RuntimeUndoTest : public ::testing::Test {
protected:
    CommandPtr Logged(const std::string& tag) { return std::make_shared<LoggedCommand>(log, tag); }

    // A fresh World for each test also gives a fresh history, because the steps left by the
    // previous test go when its World ends.
    World world;
    Journal log;
};

TEST_F(RuntimeUndoTest, KeepsOnlyTheNewestTwentySteps) {
    // One step more than the limit: recording 21 pushes out step 1, so steps 2 to 21 remain.
    for (int i = 1; i <= 21; ++i) RuntimeUndo::Record(Logged(std::to_string(i)));
    EXPECT_EQ(RuntimeUndo::undoCount(), 20u);
    EXPECT_TRUE(log.empty());  // recording does not execute
    for (int i = 0; i < 25; ++i) RuntimeUndo::Undo();  // extra undos on an empty list are ignored
    ASSERT_EQ(log.size(), 20u);
    EXPECT_EQ(log.front(), "undo 21");
    EXPECT_EQ(log.back(), "undo 2");
    EXPECT_EQ(RuntimeUndo::redoCount(), 20u);

    log.clear();
    // Redo starts with the step undone last, so the log runs from 2 up to 21. The two calls beyond
    // the 20 stored steps log nothing.
    for (int i = 0; i < 22; ++i) RuntimeUndo::Redo();
    ASSERT_EQ(log.size(), 20u);
    EXPECT_EQ(log.front(), "redo 2");
    EXPECT_EQ(log.back(), "redo 21");
    EXPECT_EQ(RuntimeUndo::undoCount(), 20u);
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
}

TEST_F(RuntimeUndoTest, NewRecordEmptiesTheRedoList) {
    RuntimeUndo::Record(Logged("a"));
    RuntimeUndo::Record(Logged("b"));
    RuntimeUndo::Undo();
    EXPECT_EQ(RuntimeUndo::redoCount(), 1u);
    // Step b was undone and now waits for redo. Recording c starts a new branch, on which
    // replaying b would no longer fit the state.
    RuntimeUndo::Record(Logged("c"));
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
    // The redo list is empty, so this call leaves no entry in the log; the two undos then reach c
    // and a.
    RuntimeUndo::Redo();
    RuntimeUndo::Undo();
    RuntimeUndo::Undo();
    EXPECT_EQ(log, (Journal{"undo b", "undo c", "undo a"}));
}

TEST_F(RuntimeUndoTest, ClearHistoryEmptiesTheNamedLists) {
    RuntimeUndo::Record(Logged("a"));
    RuntimeUndo::Record(Logged("b"));
    RuntimeUndo::Undo();
    // The first flag stands for the undo list, the second for the redo list. Here a is still
    // undoable and b redoable, so b alone is dropped.
    RuntimeUndo::ClearHistory(false, true);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
    RuntimeUndo::Undo();
    // After the undo above, a sits in the redo list and the undo list is empty, so clearing just
    // the undo list must leave the count of 1.
    RuntimeUndo::ClearHistory(true, false);
    EXPECT_EQ(RuntimeUndo::redoCount(), 1u);
    RuntimeUndo::ClearHistory(true, true);
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
}

TEST_F(RuntimeUndoTest, MultiCommandUndoesBackwardsAndRedoesForwards) {
    auto multi = std::make_shared<MultiCommand>(std::vector<CommandPtr>{Logged("1"), Logged("2")});
    // Add appends behind the commands given to the constructor, which makes 3 the first to be
    // undone and the last to be redone.
    multi->Add(std::vector<CommandPtr>{Logged("3")});
    RuntimeUndo::Record(multi);
    RuntimeUndo::Undo();
    RuntimeUndo::Redo();
    EXPECT_EQ(log, (Journal{"undo 3", "undo 2", "undo 1", "redo 1", "redo 2", "redo 3"}));
    EXPECT_EQ(multi->ToString(), "MultiCommand");
    EXPECT_EQ(MultiCommand("move", {}).ToString(), "MultiCommand(move)");
}

TEST_F(RuntimeUndoTest, ActionCommandCallsTheSameActionBothWays) {
    bool on = false;
    // The action has to be its own inverse, such as this toggle, since undo and redo both run it.
    // Recording leaves the flag false, undo turns it true and redo false again.
    RuntimeUndo::Record(std::make_shared<ActionCommand>([&] { on = !on; }));
    RuntimeUndo::Undo();
    EXPECT_TRUE(on);
    RuntimeUndo::Redo();
    EXPECT_FALSE(on);
}

TEST(RuntimeUndoLifetime, EmptiedWhenTheWorldEnds) {
    {
        // The inner scope ends the World before the counts are read. At that moment each list
        // holds one step, so both have something to lose.
        World world;
        RuntimeUndo::Record(std::make_shared<ActionCommand>([] {}));
        RuntimeUndo::Record(std::make_shared<ActionCommand>([] {}));
        RuntimeUndo::Undo();
    }
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
}

// Products in the room: a wall cabinet carrying a door, beside another cabinet.
class RoomUndoTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // Each wall cabinet covers 0.7 x 0.7, with its position at the middle of the bottom edge:
        // this one spans x 0.45 to 1.15, the neighbour -1.15 to -0.45.
        cabinet = WallCabinet({0.8f, -0.35f});
        neighbour = WallCabinet({-0.8f, -0.35f});
        door = Spawn("door");
        ASSERT_TRUE(Snap(door)->SetPoint(Point(cabinet, "LeftDoor")));
        world.Tick();
    }
    // What the furniture layer records for a deletion: the product, then everything it carries.
    std::shared_ptr<MultiCommand> Deletion(Product* p) {
        std::vector<CommandPtr> commands{std::make_shared<DespawnCommand>(p)};
        // The carried products are collected here, while everything is still in place. As a
        // MultiCommand undoes backwards, the cabinet comes back last, after what it carries.
        for (Product* carried : p->GetSupportedProducts(true)) commands.push_back(std::make_shared<DespawnCommand>(carried));
        return std::make_shared<MultiCommand>("delete", commands);
    }
    // Lists the footprints in registration order, which lets the tests see where a restored
    // product is put back in the list.
    std::vector<SurfaceCollider*> OnWall() {
        std::vector<SurfaceCollider*> out;
        for (auto& c : wall->objects) out.push_back(c.get());
        return out;
    }

    Product* cabinet = nullptr;
    Product* neighbour = nullptr;
    Product* door = nullptr;
};

TEST_F(RoomUndoTest, UndoneDeletionBringsBackTheSameObjectsInPlace) {
    SnapPoint* point = Point(cabinet, "LeftDoor");
    const Vector3 doorPosition = door->transform()->position();
    auto deletion = Deletion(cabinet);
    // Redo carries out the deletion for the first time, because Record merely stores the command.
    deletion->Redo();
    RuntimeUndo::Record(deletion);
    world.Tick();

    EXPECT_FALSE(cabinet->gameObject()->activeSelf());
    EXPECT_FALSE(door->gameObject()->activeSelf());
    EXPECT_EQ(OnWall(), (std::vector<SurfaceCollider*>{neighbour->surfaceCollider()}));
    // The two sides of the snap differ on purpose: the point is free for others, while the door
    // still remembers it and can take it again on undo.
    EXPECT_FALSE(point->occupied());
    EXPECT_EQ(cabinet->surfaceCollider()->surface(), wall);  // kept for the way back
    EXPECT_EQ(Snap(door)->point.get(), point);
    EXPECT_NE(cabinet->GetID(), -1);  // still registered, still in the scene
    EXPECT_NE(door->GetID(), -1);

    // With the cabinet gone its place is free: the neighbour may be dropped there.
    neighbour->surfaceCollider()->SetPosition({0.8f, -0.35f});
    EXPECT_FALSE(neighbour->surfaceCollider()->CollidesWithAnything());
    // The neighbour must leave the spot again, or the cabinet would come back on top of it.
    neighbour->surfaceCollider()->SetPosition({-0.8f, -0.35f});

    RuntimeUndo::Undo();
    world.Tick();
    EXPECT_TRUE(cabinet->gameObject()->activeSelf());
    EXPECT_TRUE(door->gameObject()->activeSelf());
    // The order has changed: the cabinet was registered first at set-up and is now behind the
    // neighbour, because undo appends it.
    EXPECT_EQ(OnWall(), (std::vector<SurfaceCollider*>{neighbour->surfaceCollider(), cabinet->surfaceCollider()}));
    EXPECT_EQ(point->occupier(), Snap(door));
    EXPECT_EQ(door->GetSupportProduct(), cabinet);
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), doorPosition), 0, 1e-5);
    EXPECT_EQ(cabinet->surfaceCollider()->localPos(), Vector2(0.8f, -0.35f));

    // Back on the wall it collides with and snaps to its neighbours again: a
    // drag of the neighbour onto it returns the neighbour to its start.
    Down(ScreenOfBody(neighbour));
    MoveTo(ScreenOfBody(cabinet));
    EXPECT_TRUE(neighbour->surfaceCollider()->CollidesWithAnything());
    Up();
    EXPECT_EQ(neighbour->surfaceCollider()->localPos(), Vector2(-0.8f, -0.35f));

    // This works only if the drag above recorded nothing, since a new record would have emptied
    // the redo list.
    RuntimeUndo::Redo();
    EXPECT_FALSE(cabinet->gameObject()->activeSelf());
    EXPECT_FALSE(point->occupied());
}

TEST_F(RoomUndoTest, UndoneDropTakesTheNewProductsOutAndRedoPutsThemBack) {
    // A drop of a new cabinet carrying a door: one spawn command for each.
    Product* added = WallCabinet({-0.1f, 0.5f});
    Product* addedDoor = Spawn("door");
    Snap(addedDoor)->SetPoint(Point(added, "RightDoor"));
    // Both products are already placed, so the spawn commands describe something done, and the
    // first call that acts on them is Undo.
    RuntimeUndo::Record(std::make_shared<MultiCommand>(
        std::vector<CommandPtr>{std::make_shared<SpawnCommand>(added), std::make_shared<SpawnCommand>(addedDoor)}));

    RuntimeUndo::Undo();
    EXPECT_FALSE(added->gameObject()->activeSelf());
    EXPECT_FALSE(addedDoor->gameObject()->activeSelf());
    EXPECT_EQ(OnWall().size(), 2u);
    RuntimeUndo::Redo();
    EXPECT_TRUE(added->gameObject()->activeSelf());
    EXPECT_TRUE(addedDoor->gameObject()->activeSelf());
    EXPECT_EQ(OnWall().back(), added->surfaceCollider());
    EXPECT_EQ(Point(added, "RightDoor")->occupier(), Snap(addedDoor));
}

TEST_F(RoomUndoTest, MovesGoBackAndForth) {
    SnapPoint* from = Point(cabinet, "LeftDoor");
    SnapPoint* to = Point(neighbour, "RightDoor");
    Snap(door)->SetPoint(to);
    // The command gets both the old and the new point, because by now the door already hangs on
    // the new one.
    RuntimeUndo::Record(std::make_shared<SetSnapCommand>(Snap(door), from, to));
    SurfaceCollider* col = neighbour->surfaceCollider();
    col->SetPosition({-1.2f, 0});
    RuntimeUndo::Record(std::make_shared<SurfaceObjectMoveCommand>(col, Vector2{-0.8f, -0.35f}, Vector2{-1.2f, 0}));

    // Latest first: this takes back the cabinet's move while the door still hangs on that cabinet,
    // so the door has to travel with it. The next undo returns the door to its old point.
    RuntimeUndo::Undo();
    EXPECT_EQ(col->localPos(), Vector2(-0.8f, -0.35f));
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), to->transform()->position()), 0, 1e-5);  // carried along
    RuntimeUndo::Undo();
    EXPECT_EQ(from->occupier(), Snap(door));
    EXPECT_FALSE(to->occupied());
    RuntimeUndo::Redo();
    RuntimeUndo::Redo();
    EXPECT_EQ(to->occupier(), Snap(door));
    EXPECT_EQ(col->localPos(), Vector2(-1.2f, 0));
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), to->transform()->position()), 0, 1e-5);
}

}  // namespace
}  // namespace StandardConfigurator::testing
