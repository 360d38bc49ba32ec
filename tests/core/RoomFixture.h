#pragma once
#include <gtest/gtest.h>

#include <string>

#include "CoreTestUtil.h"
#include "ProductFixture.h"
#include "core/ClickManager.h"
#include "core/DraggableSurfaceObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/window/Screen.h"

namespace StandardConfigurator::testing {

// A room seen through the main camera: the camera at the origin looks along
// +z at a wall 5 units away whose front faces the camera (so the wall's x axis
// runs along world -x). Pointer input goes through the real ClickManager.
class RoomFixture : public ProductFixture {
protected:
    static constexpr float kWallDistance = 5;

    void SetUp() override {
        camera = core_test::AddMainCamera(world);
        Screen::SetDpi(160);  // drag threshold 12.8 pixels
        manager = world.CreateGameObject("Click Manager")->AddComponent<ClickManager>();
        wall = RoomSurface("wall", {4, 2.5f}, {0, 0, kWallDistance}, {0, 180, 0});
    }

    // A wall cabinet registered on the wall at `at` (wall coordinates).
    Product* WallCabinet(Vector2 at, Surface* on = nullptr) {
        Product* p = Spawn("wall_cabinet");
        PlaceOn(p, on ? on : wall, at);
        return p;
    }
    DraggableSurfaceObject* Surf(Product* p) { return dynamic_cast<DraggableSurfaceObject*>(p->draggable()); }

    Vector2 ScreenOf(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The screen point over a wall position (on the wall's plane).
    Vector2 ScreenOfWall(Vector2 local) const { return ScreenOf(wall->LocalToWorld(local)); }
    // Where the pointer's ray meets the wall, in wall coordinates.
    Vector2 WallPointUnder(Vector2 screen) const {
        SurfaceHit hit;
        EXPECT_TRUE(wall->Raycast(camera->ScreenPointToRay(screen), hit));
        return hit.pointUnclamped;
    }
    // The screen point over a product's front centre (where its body collider is).
    Vector2 ScreenOfBody(Product* p) { return ScreenOf(p->transform()->TransformPoint({0, 0.35f, 0.4f})); }

    // The primary pointer, one frame per call (moves take four frames).
    void Down(Vector2 at) { _pointer.Down(at); }
    void MoveTo(Vector2 at, int steps = 4) { _pointer.MoveTo(at, steps); }
    void Up() { _pointer.Up(); }
    void Drag(Vector2 from, Vector2 to) { _pointer.Drag(from, to); }

    Camera* camera = nullptr;
    ClickManager* manager = nullptr;
    Surface* wall = nullptr;

private:
    ScriptedPointer _pointer{world};
};

}  // namespace StandardConfigurator::testing
