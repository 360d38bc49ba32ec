#include <gtest/gtest.h>

#include <string>

#include "RoomFixture.h"
#include "platform/math/Mathf.h"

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

    // Without the collision check the point is taken despite the lamp.
    Snap(door)->SetPoint(nullptr);
    blocked->collisionCheck = false;
    float dist = 0;
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, ScreenOfPoint(blocked), dist), blocked);
    EXPECT_NEAR(dist, 0, 0.01f);
}

TEST_F(SnapDragTest, EqualScreenDistanceGoesToTheEarlierPoint) {
    // Two free points at the same place in front of the right cabinet.
    auto addPoint = [&](const std::string& name) {
        GameObject* go = world.CreateGameObject(name, b->transform());
        go->transform()->SetLocalPosition({0, 0.35f, 0.6f});
        auto* p = go->AddComponent<SnapPoint>();
        p->allowedProducts.SetValue({Template("door")->GetComponent<Product>()});
        return p;
    };
    SnapPoint* first = addPoint("first");
    SnapPoint* second = addPoint("second");
    world.Tick();
    float dist = 0;
    const Vector2 at = ScreenOfPoint(first) + Vector2{3, 2};
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, at, dist), first);
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, at, {second, Point(b, "LeftDoor"), first}, dist), second);
    // A module's own points are never candidates: a door carrying a point of its own.
    Product* other = Spawn("door");
    auto* own = world.CreateGameObject("own", other->transform())->AddComponent<SnapPoint>();
    own->allowedProducts.SetValue({Template("door")->GetComponent<Product>()});
    world.Tick();
    EXPECT_EQ(Snap(other)->GetNearestPoint(camera, ScreenOfPoint(own), {own}, dist), nullptr);
    EXPECT_EQ(dist, Mathf::Infinity);
    EXPECT_EQ(Snap(door)->GetNearestPoint(camera, ScreenOfPoint(own), {own}, dist), own);
}

TEST_F(SnapDragTest, DraggingALockedStartProductDragsItsCarrier) {
    Product* carrier = Spawn("wall_cabinet");
    SnapPoint* lockedPoint = Point(carrier, "LeftDoor");
    lockedPoint->startProduct = Template("door")->GetComponent<DraggableSnap>();
    lockedPoint->startProductLocked = true;
    PlaceOn(carrier, wall, {0, 0.4f});
    world.Tick();  // the start product is made on its point
    DraggableSnap* locked = lockedPoint->occupier();
    ASSERT_NE(locked, nullptr);

    const Vector2 start = carrier->surfaceCollider()->localPos();
    Down(ScreenOfPoint(lockedPoint));
    MoveTo(ScreenOfPoint(lockedPoint) + Vector2{-60, 0});
    EXPECT_TRUE(Surf(carrier)->dragging());
    EXPECT_FALSE(locked->dragging());
    Up();
    EXPECT_FALSE(Surf(carrier)->dragging());
    EXPECT_GT(carrier->surfaceCollider()->localPos().x, start.x + 0.3f);  // screen left is the wall's +x
    EXPECT_EQ(locked->point.get(), lockedPoint);
    EXPECT_NEAR(Vector3::Distance(locked->transform()->position(), lockedPoint->transform()->position()), 0, 1e-5);
    EXPECT_TRUE(locked->IsAlive());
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
