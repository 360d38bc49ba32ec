// Zooming toward the pointer or the pinch, and framing the furniture in the
// part of the view the panels leave free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZarnCameraFixture.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using StandardConfigurator::Product;
using StandardConfigurator::ZarnCamera;

namespace {

class ZarnCameraFramingTest : public StandardConfigurator::testing::ZarnCameraFixture {
protected:
    // Looks slightly down at the room: 0.7 up over 4 across gives a pitch of about 10 degrees and
    // a distance of about 4.06, both inside the clamps set here. These fields are set after the
    // controller woke, so a frame is run before a test reads the view.
    ZarnCamera* RoomCamera() {
        ZarnCamera* cam = MakeCamera({0, 1.6f, 4}, {0, 0.9f, 0});
        cam->camera()->fieldOfView = 52;
        cam->zoomClamp = {0.5f, 20};
        cam->pitchClamp = {2, 70};
        world.Tick();
        return cam;
    }
    // The object is not turned, so the bounds kept in boxes match the mesh in world space.
    // ExpectFramed goes by that list and not by the scene, so furniture made without this helper
    // would go unchecked.
    void Box(Vector3 centre, Vector3 size) {
        GameObject* go = world.CreateGameObject("Module");
        go->AddComponent<Product>();
        go->transform()->SetPosition(centre);
        go->AddComponent<MeshFilter>()->sharedMesh = MeshFactory::Box(size);
        go->AddComponent<MeshRenderer>();
        boxes.emplace_back(centre, size);
    }
    // Every box corner inside `free`; how close the nearest comes to each of its edges.
    void ExpectFramed(Camera& camera, const Rect& free, const std::string& name) {
        // Left, right, bottom and top gaps in pixels, negative when a corner sticks out. With no
        // boxes they stay at 1e9 and the tightness check below fails, so an empty list cannot
        // pass.
        float gap[4] = {1e9f, 1e9f, 1e9f, 1e9f};
        for (const Bounds& b : boxes)
            for (int i = 0; i < 8; ++i) {
                // The three bits of i pick the sign on x, y and z, so 0 to 7 visits the eight
                // corners; i = 5 takes +x, -y, +z.
                const Vector3 c =
                    b.center + Vector3(i & 1 ? b.extents.x : -b.extents.x, i & 2 ? b.extents.y : -b.extents.y,
                                       i & 4 ? b.extents.z : -b.extents.z);
                const Vector3 s = camera.WorldToScreenPoint(c);
                // A corner behind the camera could still project to a point inside the rectangle,
                // so its depth is checked too.
                EXPECT_GT(s.z, 0) << name;
                gap[0] = std::min(gap[0], s.x - free.xMin());
                gap[1] = std::min(gap[1], free.xMax() - s.x);
                gap[2] = std::min(gap[2], s.y - free.yMin());
                gap[3] = std::min(gap[3], free.yMax() - s.y);
            }
        for (float g : gap)
            EXPECT_GE(g, -0.5f) << name;
        // As near as it fits: tight on both sides of one axis, centred on the other.
        const bool tightAcross = gap[0] < 1.5f && gap[1] < 1.5f;
        const bool tightUp = gap[2] < 1.5f && gap[3] < 1.5f;
        EXPECT_TRUE(tightAcross || tightUp)
            << name << " gaps " << gap[0] << " " << gap[1] << " " << gap[2] << " " << gap[3];
        // The axis that did not limit the distance has room to spare, and that room must be split
        // evenly between its two sides.
        if (tightAcross) {
            EXPECT_NEAR(gap[2], gap[3], 1.5f) << name;
        } else {
            EXPECT_NEAR(gap[0], gap[1], 1.5f) << name;
        }
    }

    std::vector<Bounds> boxes;
};

TEST_F(ZarnCameraFramingTest, WheelAndPinchZoomKeepWhatIsUnderThePointer) {
    struct Case {
        const char* name;
        Vector2 at;
        float inches;  // positive zooms in
        bool pinch;
    };
    const Case cases[] = {
        {"in at the top-left corner", {20, 700}, 0.3f, false},
        {"in at the bottom-right corner", {1260, 20}, 0.3f, false},
        {"out at the bottom-left corner", {20, 20}, -0.2f, false},
        {"pinching open about a point off-centre", {1000, 200}, 0, true},
    };
    for (const Case& c : cases) {
        ZarnCamera* cam = RoomCamera();
        Camera& camera = *cam->camera();
        // A point 5 units along the pointer's ray stands for what is seen there; it must project
        // back to the same pixel after the zoom.
        const Vector3 seen = camera.ScreenPointToRay(c.at).GetPoint(5);
        const float zoom = cam->pyz.z;
        if (c.pinch) {
            Input::SetTouches({{1, c.at + Vector2{-50, 0}, {}, TouchPhase::Began},
                               {2, c.at + Vector2{50, 0}, {}, TouchPhase::Began}});
            world.Tick();
            // Each step widens the pinch by 30 pixels, 0.3 inch at 100 dpi, from 100 to 280 pixels
            // in the end. The first step already passes the 0.2 inch that decides between zooming
            // and panning.
            for (int step = 1; step <= 6; ++step) {
                const float half = 50 + 15.0f * step;
                Input::SetTouches({{1, c.at + Vector2{-half, 0}, {}, TouchPhase::Moved},
                                   {2, c.at + Vector2{half, 0}, {}, TouchPhase::Moved}});
                world.Tick();
            }
            Input::SetTouches({});
        } else {
            for (int step = 0; step < 3; ++step) {
                cam->AddZoomInput(c.inches, c.at);
                world.Tick();
            }
        }
        for (int frame = 0; frame < 40; ++frame)
            world.Tick();
        // Without this check an ignored zoom would pass, since a view that never moved also keeps
        // the point in place.
        EXPECT_NE(cam->pyz.z, zoom) << c.name;
        const Vector3 now = camera.WorldToScreenPoint(seen);
        EXPECT_NEAR(now.x, c.at.x, 2) << c.name;
        EXPECT_NEAR(now.y, c.at.y, 2) << c.name;
        world.Destroy(cam->gameObject());
        world.Tick();
    }
}

TEST_F(ZarnCameraFramingTest, ShowFurnitureFitsEveryProductIntoTheFreePart) {
    Box({-1.6f, 0.4f, -1.2f}, {0.7f, 0.8f, 0.5f});
    Box({1.9f, 1.5f, -1.5f}, {0.35f, 0.6f, 0.3f});
    Box({0.2f, 0.4f, 0.8f}, {0.7f, 0.8f, 0.5f});
    ZarnCamera* cam = RoomCamera();
    Camera& camera = *cam->camera();
    struct Case {
        const char* name;
        Rect free;
    };
    // Rect takes x, y, width and height in pixels, with y counted from the bottom: 296 + 968 =
    // 1264 leaves 16 pixels on the right, and 16 + 632 = 648 leaves 72 for the bar on top.
    const Case cases[] = {
        {"whole screen", Rect(16, 16, 1248, 688)},
        {"menu on the left, bar on top", Rect(296, 16, 968, 632)},
        {"menu and an inspector on the right", Rect(296, 16, 624, 632)},
        {"a narrow column", Rect(600, 100, 200, 500)},
    };
    // One camera serves all the cases, so each framing starts from the pose the previous one left.
    // The check is repeated after two frames because a pose that disagreed with the controller's
    // own state or clamps would be changed by its next update.
    for (const Case& c : cases) {
        ASSERT_TRUE(cam->ShowFurniture(c.free)) << c.name;
        ExpectFramed(camera, c.free, c.name);
        // The controller keeps the pose the next frames.
        world.Tick();
        world.Tick();
        ExpectFramed(camera, c.free, std::string(c.name) + ", frames later");
    }
}

TEST_F(ZarnCameraFramingTest, PicturePoseFramesTheSameFurnitureWithoutMovingTheView) {
    Box({-1.0f, 0.4f, -1.0f}, {0.7f, 0.8f, 0.5f});
    Box({1.0f, 0.4f, -1.0f}, {0.7f, 0.8f, 0.5f});
    ZarnCamera* cam = RoomCamera();
    // Used twice: to show that the view stayed put, and as the distance to beat, about 5.14 units
    // from (0, 0.4, -1), the midpoint between the boxes.
    const Vector3 before = cam->transform()->position();
    Vector3 eye;
    Quaternion rotation;
    // The free part is given here in fractions of the picture, 0.04 to 0.96 each way, and the
    // picture is 4:3 while the screen is 16:9. The result comes back through eye and rotation.
    ASSERT_TRUE(cam->FramedPose(4.0f / 3.0f, Rect(0.04f, 0.04f, 0.92f, 0.92f), eye, rotation));
    StandardConfigurator::testing::ExpectNear(cam->transform()->position(), before);
    // Nearer than the room view, which shows mostly the empty room around them.
    EXPECT_LT(Vector3::Distance(eye, {0, 0.4f, -1}), Vector3::Distance(before, {0, 0.4f, -1}));
    EXPECT_FALSE(ZarnCameraFramingTest::boxes.empty());
}

TEST_F(ZarnCameraFramingTest, NothingToFrameLeavesTheViewAlone) {
    // No Box call comes before this and each test has its own world, so there is no product to
    // frame. ShowFurniture must then return false and change neither the angles and distance nor
    // the pivot.
    ZarnCamera* cam = RoomCamera();
    const Vector3 pyz = cam->pyz, pivot = cam->pivot;
    EXPECT_FALSE(cam->ShowFurniture(Rect(0, 0, 1280, 720)));
    StandardConfigurator::testing::ExpectNear(cam->pyz, pyz);
    StandardConfigurator::testing::ExpectNear(cam->pivot, pivot);
}

}  // namespace
