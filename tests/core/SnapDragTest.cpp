#include <gtest/gtest.h>

#include "RoomFixture.h"

namespace StandardConfigurator::testing {
namespace {

// Two wall cabinets side by side with two door points each; a door hangs on
// the left cabinet's left point.
class SnapDragTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        a = WallCabinet({0.8f, -0.35f});   // world x -0.8
        b = WallCabinet({-0.8f, -0.35f});  // world x +0.8
        door = Spawn("door");
        ASSERT_TRUE(Snap(door)->SetPoint(Point(a, "LeftDoor")));
        world.Tick();
    }
    Vector2 ScreenOfPoint(SnapPoint* p) { return ScreenOf(p->transform()->position()); }
    float DistanceTo(SnapPoint* p) { return Vector3::Distance(door->transform()->position(), p->transform()->position()); }

    Product* a = nullptr;
    Product* b = nullptr;
    Product* door = nullptr;
};

TEST_F(SnapDragTest, PreviewsOnTheNearestFreePointAndAttachesOnRelease) {
    SnapPoint* from = Point(a, "LeftDoor");
    SnapPoint* to = Point(b, "LeftDoor");
    Down(ScreenOfPoint(from));
    MoveTo(ScreenOfPoint(to) + Vector2{4, 3});
    EXPECT_TRUE(Snap(door)->dragging());
    EXPECT_NEAR(DistanceTo(to), 0, 1e-5);  // previewed there...
    EXPECT_FALSE(to->occupied());          // ...without taking it
    EXPECT_FALSE(from->occupied());        // the drag start released the old point
    EXPECT_TRUE(Snap(door)->IsValidPosition());
    Up();
    EXPECT_EQ(Snap(door)->point.get(), to);
    EXPECT_EQ(to->occupier(), Snap(door));
    EXPECT_FALSE(from->occupied());
    EXPECT_EQ(door->GetSupportProduct(), b);
    EXPECT_EQ(Snap(door)->lastBlockingProduct(), nullptr);
}

TEST_F(SnapDragTest, CandidateOverlappingAThirdProductIsSkipped) {
    SnapPoint* blocked = Point(b, "LeftDoor");
    SnapPoint* next = Point(b, "RightDoor");
    // A lamp standing in front of the blocked point: a third product with a solid collider.
    GameObject* lampObject = world.CreateGameObject("Lamp");
    lampObject->transform()->SetPosition(blocked->transform()->position());
    core_test::AddBox(lampObject, {0.1f, 0.1f, 0.1f});
    Product* lamp = lampObject->AddComponent<Product>();
    world.Tick();

    Down(ScreenOfPoint(Point(a, "LeftDoor")));
    MoveTo(ScreenOfPoint(blocked));
    EXPECT_NEAR(DistanceTo(next), 0, 1e-5);
    EXPECT_EQ(Snap(door)->lastBlockingProduct(), lamp);
    Up();
    EXPECT_EQ(Snap(door)->point.get(), next);
    EXPECT_FALSE(blocked->occupied());
    EXPECT_EQ(Snap(door)->lastBlockingProduct(), lamp);  // never cleared by the dragger
}

TEST_F(SnapDragTest, HiddenModuleIsTestedWithItsOwnShape) {
    // A module just spawned from the menu is hidden until the drag first places it.
    SnapPoint* blocked = Point(b, "LeftDoor");
    GameObject* lamp = world.CreateGameObject("Lamp");
    lamp->transform()->SetPosition(blocked->transform()->position());
    core_test::AddBox(lamp, {0.1f, 0.1f, 0.1f});
    lamp->AddComponent<Product>();
    Snap(door)->SetPoint(nullptr);
    door->gameObject()->SetActive(false);
    world.Tick();
    float dist = 0;
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, ScreenOfPoint(blocked), dist), Point(b, "RightDoor"));
}

TEST_F(SnapDragTest, ReleasedWithNothingInReachIsRemoved) {
    SnapPoint* from = Point(a, "LeftDoor");
    SnapPoint* nearest = Point(b, "LeftDoor");
    Ref<Product> kept = door;
    Down(ScreenOfPoint(from));
    // 120 pixels below the nearest free point: out of reach, so it floats in front of the wall.
    const Vector2 aim = ScreenOfPoint(nearest) + Vector2{0, -120};
    MoveTo(aim);
    float dist = 0;
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, aim, dist), nearest);
    EXPECT_NEAR(dist, 120, 0.5f);
    EXPECT_FALSE(Snap(door)->IsValidPosition());
    SurfaceHit hit;
    ASSERT_TRUE(wall->Raycast(camera->ScreenPointToRay(aim), hit));
    const Vector3 expected = wall->LocalToWorld(hit.pointUnclamped) + Vector3(0, 0, -0.3f);  // the wall faces -z
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), expected), 0, 1e-4);
    EXPECT_TRUE(door->gameObject()->activeSelf());
    Up();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(from->occupied());
}

}  // namespace
}  // namespace StandardConfigurator::testing
