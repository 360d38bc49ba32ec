/*
 * Plays pointer drags of products on walls and floors and checks where the product ends up during
 * the drag and after the release. A press fixes the offset between pointer and product, each move
 * places the footprint again under the rules for snapping, pushing and staying inside the surface,
 * and the release keeps the place or goes back to the start. An overlap is allowed while dragging
 * and merely reported as an invalid position. Wall positions are in the wall's own frame, whose x
 * runs against world x, so a pointer moving right lowers the local x.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RoomFixture.h"

namespace StandardConfigurator::testing {
namespace {

class SurfaceDragTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The footprint spans x 0.45 to 1.15 and y -0.35 to 0.35 on a wall that runs from -2 to 2
        // and from -1.25 to 1.25.
        cabinet = WallCabinet({0.8f, -0.35f});
        world.Tick();
    }
    SurfaceCollider* col() { return cabinet->surfaceCollider(); }

    Product* cabinet = nullptr;
};

TEST_F(SurfaceDragTest, KeepsTheGrabOffsetWhileFollowingThePointer) {
    // Grab 0.2 to the cabinet's right on the wall (world -x), mid-height.
    const Vector2 grab = ScreenOfWall({1.0f, 0});
    Down(grab);
    const Vector2 target = grab + Vector2{150, 40};
    MoveTo(target);
    const Vector2 under = WallPointUnder(target);
    // The press at (1.0, 0) lies 0.2 and 0.35 beyond the cabinet's position (0.8, -0.35), so the
    // same amounts are missing from the wall point under the pointer.
    EXPECT_NEAR(col()->localPos().x, under.x - 0.2f, 1e-4);
    EXPECT_NEAR(col()->localPos().y, under.y - 0.35f, 1e-4);
    EXPECT_TRUE(Surf(cabinet)->dragging());
    Up();
    EXPECT_FALSE(Surf(cabinet)->dragging());
    EXPECT_NEAR(col()->localPos().x, under.x - 0.2f, 1e-4);  // a free place: the drop stands
}

TEST_F(SurfaceDragTest, StopsInsideTheEndOfTheWall) {
    // The wall's right end is at world x = -2: drag far to the left of the screen.
    Down(ScreenOfBody(cabinet));
    MoveTo({5, ScreenOfBody(cabinet).y});
    // Makes sure the pointer is well past the wall's end at 2; otherwise the check below could
    // pass without the limit being needed.
    ASSERT_GT(WallPointUnder({5, ScreenOfBody(cabinet).y}).x, 2.5f);
    // The limit applies to the footprint's edge, not to its position: the edge stops at 1.99,
    // which puts the position at 1.64.
    EXPECT_NEAR(col()->rect().xMax(), 2 - 0.01f, 1e-4);
    EXPECT_TRUE(Surf(cabinet)->IsValidPosition());
    Up();
    EXPECT_NEAR(col()->rect().xMax(), 2 - 0.01f, 1e-4);
    EXPECT_EQ(col()->surface(), wall);
}

TEST_F(SurfaceDragTest, DropOntoANeighbourReturnsToTheStart) {
    Product* neighbour = WallCabinet({-0.8f, -0.35f});
    world.Tick();
    const Vector2 start = col()->localPos();
    Down(ScreenOfBody(cabinet));
    MoveTo(ScreenOfBody(neighbour));
    EXPECT_TRUE(col()->CollidesWithAnything());
    EXPECT_FALSE(Surf(cabinet)->IsValidPosition());
    Up();
    // Compared exactly, because the stored start is put back rather than computed from the
    // pointer.
    EXPECT_EQ(col()->localPos(), start);
    EXPECT_EQ(col()->surface(), wall);
    EXPECT_NEAR(cabinet->transform()->position().x, -0.8f, 1e-5);  // wall x runs along world -x
    EXPECT_TRUE(cabinet->gameObject()->activeSelf());
}

TEST_F(SurfaceDragTest, NeighboursSnapBesideWithTheLargerSpacing) {
    Product* neighbour = WallCabinet({-0.8f, -0.35f});
    Surf(cabinet)->snapSpacing = 0.02f;
    Surf(neighbour)->snapSpacing = 0.05f;
    world.Tick();
    // Aim so the footprint would end 0.01 from the neighbour's left edge and 0.02 above its bottom.
    const Vector2 grab = ScreenOfBody(cabinet);
    const Vector2 offset = col()->localPos() - WallPointUnder(grab);
    const Rect n = neighbour->surfaceCollider()->rect();
    // The drag adds the grab offset to the point under the pointer, so it is taken off here. The
    // neighbour starts at x -1.15, so the aim is (-1.51, -0.33) and the right edge would be at
    // -1.16.
    const Vector2 aim = Vector2{n.xMin() - 0.01f - 0.35f, n.yMin() + 0.02f} - offset;
    Down(grab);
    MoveTo(ScreenOfWall(aim));
    Up();
    // The gap of 0.01 widens to 0.05, the neighbour's spacing, although the dragged cabinet asks
    // for just 0.02.
    EXPECT_NEAR(n.xMin() - col()->rect().xMax(), 0.05f, 1e-4);
    EXPECT_NEAR(col()->rect().yMin(), n.yMin(), 1e-4);  // bottoms flush
    EXPECT_FALSE(col()->CollidesWithAnything());
}

TEST_F(SurfaceDragTest, PushedDownKeepsTheBottomEdgeAboveTheSurfaceEdge) {
    Surf(cabinet)->push = DraggableSurfaceObject::Direction::Down;
    Surf(cabinet)->pushOffset = 0.1f;
    const Vector2 grab = ScreenOfBody(cabinet);
    Down(grab);
    for (Vector2 to : {grab + Vector2{0, 200}, grab + Vector2{-80, -300}, grab + Vector2{60, 20}}) {
        MoveTo(to, 2);
        // The wall's lower edge is at -1.25 and the offset 0.1, so the bottom stays at -1.15
        // whatever the pointer's height.
        EXPECT_NEAR(col()->rect().yMin(), -1.25f + 0.1f, 1e-4);
    }
    const float x = col()->localPos().x;
    // Only the height is fixed; x still follows the pointer with the grab offset.
    EXPECT_NEAR(x, WallPointUnder(grab + Vector2{60, 20}).x + (0.8f - WallPointUnder(grab).x), 1e-4);
    Up();
}

TEST_F(SurfaceDragTest, HiddenWhileNoSurfaceIsUnderThePointer) {
    const Vector2 grab = ScreenOfBody(cabinet);
    Down(grab);
    // A first move starts the drag while the wall is still under the pointer, so the next one
    // tests losing the surface in mid-drag.
    MoveTo(grab + Vector2{30, 0}, 1);
    ASSERT_TRUE(Surf(cabinet)->dragging());
    camera->transform()->SetRotation(Quaternion::Euler(0, 180, 0));  // every ray now points away from the wall
    MoveTo(grab + Vector2{40, 0}, 1);
    EXPECT_FALSE(cabinet->gameObject()->activeSelf());
    camera->transform()->SetRotation(Quaternion::identity());
    MoveTo(grab + Vector2{50, 0}, 1);
    // Hiding does not end the drag: as soon as a ray meets the wall again, the product shows up
    // without a new press.
    EXPECT_TRUE(cabinet->gameObject()->activeSelf());
    Up();
}

TEST_F(SurfaceDragTest, InsideTheSurfaceRectIsHalfOpen) {
    // A collider rect holds the right edge, the top edge and the size, so the left edge is 0.5 - 1
    // = -0.5 and the bottom 0.75 - 0.75 = 0. Exact values matter because edges are compared
    // without tolerance.
    col()->wallCollider = {0.5f, 0.75f, 1, 0.75f};  // x -0.5..0.5, y 0..0.75: exact in binary
    struct Case {
        const char* name;
        Vector2 at;
        bool inside;
    };
    const Case cases[] = {
        {"well inside", {0, 0}, true},
        {"left and bottom edges on the surface's edges", {-1.5f, -1.25f}, true},
        {"right edge on the surface's right edge", {1.5f, 0}, false},
        {"top edge on the surface's top edge", {0, 0.5f}, false},
        {"right edge just inside", {1.49f, 0}, true},
        {"past the left edge", {-1.75f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        col()->SetPosition(c.at);
        EXPECT_EQ(Surf(cabinet)->IsInsideSurfaceRect(wall->ToRect()), c.inside);
        // Nothing else is on the wall, so the position is valid exactly when the footprint lies
        // inside.
        EXPECT_EQ(Surf(cabinet)->IsValidPosition(), c.inside);
    }
}

TEST_F(SurfaceDragTest, ForcePushAndRevert) {
    DraggableSurfaceObject* drag = Surf(cabinet);
    drag->pushOffset = 0.05f;
    struct Case {
        DraggableSurfaceObject::Direction push;
        Rect expected;
    };
    const Case cases[] = {
        {DraggableSurfaceObject::Direction::Up, {0.45f, 1.25f - 0.05f - 0.7f, 0.7f, 0.7f}},
        {DraggableSurfaceObject::Direction::Down, {0.45f, -1.2f, 0.7f, 0.7f}},
        {DraggableSurfaceObject::Direction::Left, {-1.95f, -0.35f, 0.7f, 0.7f}},
        {DraggableSurfaceObject::Direction::Right, {1.95f - 0.7f, -0.35f, 0.7f, 0.7f}},
        {DraggableSurfaceObject::Direction::None, {0.45f, -0.35f, 0.7f, 0.7f}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the rect (0.45, -0.35), as a push changes one axis and
        // leaves the other where it was. Up, for example, puts the top at 1.25 - 0.05 = 1.2 and so
        // the bottom at 0.5.
        col()->SetPosition({0.8f, -0.35f});
        drag->ForcePush(c.push);
        EXPECT_NEAR(col()->rect().x, c.expected.x, 1e-4);
        EXPECT_NEAR(col()->rect().y, c.expected.y, 1e-4);
    }

    // Revert goes back to the place of the press, on the surface of the press.
    Surface* other = RoomSurface("wall", {4, 2.5f}, {0, 0, 8}, {0, 180, 0});
    col()->SetPosition({0.8f, -0.35f});
    // The press is what stores surface and position for Revert; the changes below go past the drag
    // on purpose.
    drag->OnPress(true);
    col()->SetSurface(other);
    col()->SetPosition({-1, 0});
    drag->Revert();
    EXPECT_EQ(col()->surface(), wall);
    EXPECT_EQ(col()->localPos(), Vector2(0.8f, -0.35f));
    EXPECT_TRUE(other->objects.empty());

    // While being dragged in from the menu it is removed instead.
    Ref<Product> kept = cabinet;
    drag->spawning = true;
    drag->Revert();
    world.Tick();
    EXPECT_FALSE(kept);
}

// Looking straight down at a floor cabinet whose top is itself a floor surface.
class FloorDragTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The camera looks down from a height of 4, so a ray through the cabinet meets its top
        // before the floor.
        camera->transform()->SetPositionAndRotation({0, 4, 0}, Quaternion::Euler(90, 0, 0));
        floor = Floor();
        cabinet = Spawn("floor_cabinet");
        PlaceOn(cabinet, floor, {0, 0});
        world.Tick();
    }
    Surface* floor = nullptr;
    Product* cabinet = nullptr;
};

TEST_F(FloorDragTest, NeverStandsOnItsOwnTop) {
    Surface* top = cabinet->surfaces()[0];
    const Vector2 grab = ScreenOf(top->transform()->position());
    Down(grab);
    MoveTo(grab + Vector2{20, 10});  // still over its own top, nearer than the floor
    EXPECT_EQ(cabinet->surfaceCollider()->surface(), floor);
    EXPECT_TRUE(top->objects.empty());
    EXPECT_TRUE(cabinet->IsRoot());
    Up();
    EXPECT_EQ(cabinet->surfaceCollider()->surface(), floor);
    // Shows that the cabinet really moved, so the checks above did not pass just because no drag
    // took place.
    EXPECT_GT(cabinet->surfaceCollider()->localPos().x, 0.01f);
}

}  // namespace
}  // namespace StandardConfigurator::testing
