#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "app/ClickedProductEraser.h"
#include "app/DemoArrangement.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "core/Game.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/SurfaceCollider.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/window/Screen.h"
#include "support/ScriptedKeys.h"

using namespace StandardConfigurator;

namespace {

// The furnished showroom without rendering: what the keyboard does to it.
class ShowroomEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Screen::Set(640, 360, 96);
        std::string error;
        ASSERT_TRUE(world.LoadScene("room/room.json", &error)) << error;
        world.Tick();
        world.Tick();
        arrangement = world.FindObjectOfType<DemoArrangement>();
        eraser = world.FindObjectOfType<ClickedProductEraser>();
        ASSERT_NE(arrangement, nullptr);
        ASSERT_NE(eraser, nullptr);
    }
    void TearDown() override { Log::SetEcho(true); }

    void Press(std::initializer_list<KeyCode> keys) { ScriptedKeys(world).Press(keys); }
    static bool Shown(Product* p) { return p->gameObject()->activeSelf(); }
    SkarvoProduct* Cabinet(const std::string& key) {
        for (Product* p : arrangement->cabinets())
            if (auto* s = dynamic_cast<SkarvoProduct*>(p);
                s && s->GetKey() == key && !s->GetSupportedProducts(false).empty())
                return s;
        return nullptr;
    }

    // The light-oak cabinet on legs, with free floor line on one side.
    SkarvoProduct* OakCabinetOnLegs() {
        SkarvoProduct* cabinet = nullptr;
        for (Product* p : arrangement->cabinets())
            if (auto* s = dynamic_cast<SkarvoProduct*>(p);
                s && s->GetKey() == "FLOOR_MODULE_70" && s->GetHMaterial() && s->GetHMaterial()->id == "31")
                cabinet = s;
        return cabinet;
    }

    World world{std::string(SKARVO_SOURCE_DIR) + "/content"};
    DemoArrangement* arrangement = nullptr;
    ClickedProductEraser* eraser = nullptr;
};

TEST_F(ShowroomEditTest, CtrlDeleteErasesTheClickedProductWithWhatItCarriesAndUndoBringsItBack) {
    ASSERT_TRUE(Game::HasEraseHandler());
    ASSERT_EQ(RuntimeUndo::undoCount(), 0u);  // opening the room is not a step
    SkarvoProduct* cabinet = Cabinet("FLOOR_MODULE_70");
    ASSERT_NE(cabinet, nullptr);
    auto carried = cabinet->GetSupportedProducts(true);
    ASSERT_FALSE(carried.empty());

    // With nothing clicked Delete does nothing, with or without Ctrl.
    Press({KeyCode::LeftControl, KeyCode::Delete});
    Press({KeyCode::Delete});
    EXPECT_TRUE(Shown(cabinet));
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    CatalogueServices::InspectProduct(cabinet);

    Press({KeyCode::Delete});  // Delete alone is not the shortcut
    EXPECT_TRUE(Shown(cabinet));
    Press({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_FALSE(Shown(cabinet));
    for (Product* p : carried)
        EXPECT_FALSE(Shown(p)) << p->gameObject()->name;
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);

    Press({KeyCode::LeftControl, KeyCode::Z});
    EXPECT_TRUE(Shown(cabinet));
    for (Product* p : carried)
        EXPECT_TRUE(Shown(p)) << p->gameObject()->name;
    Press({KeyCode::LeftControl, KeyCode::LeftShift, KeyCode::Z});
    EXPECT_FALSE(Shown(cabinet));
    // The erased product is forgotten: a second Ctrl+Delete erases nothing more.
    Press({KeyCode::LeftControl, KeyCode::Delete});
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
}

TEST_F(ShowroomEditTest, ProductsLockedToTheirParentAreNotErased) {
    SkarvoProduct* locked = nullptr;  // a leg or plinth of the arrangement
    for (Product* p : Product::all)
        if (auto* s = dynamic_cast<SkarvoProduct*>(p); s && s->lockToParentProduct && s->GetSupportProduct())
            locked = s;
    ASSERT_NE(locked, nullptr);
    CatalogueServices::InspectProduct(locked);
    Press({KeyCode::RightControl, KeyCode::Delete});
    EXPECT_TRUE(Shown(locked));
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

TEST_F(ShowroomEditTest, DraggingACabinetSlidesItAlongTheFloorLineAsOneUndoStep) {
    SkarvoProduct* cabinet = OakCabinetOnLegs();
    ASSERT_NE(cabinet, nullptr);
    SurfaceCollider* col = cabinet->surfaceCollider();
    const Vector2 start = col->localPos();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vector2 grab = cam->WorldToScreenPoint(cabinet->transform()->position() + Vector3(0, 0.45f, 0.3f)).xy();

    Input::SetMousePosition(grab);
    Input::SetMouseButton(0, true);
    world.Tick();
    for (int i = 1; i <= 10; ++i) {
        Input::SetMousePosition(grab - Vector2(2.0f * i, 0));
        world.Tick();
    }
    Input::SetMouseButton(0, false);
    world.Tick();

    Vector2 moved = col->localPos();
    EXPECT_GT(std::fabs(moved.x - start.x), 0.1f);
    EXPECT_NEAR(moved.y, start.y, 1e-4f);  // still on its legs on the floor line
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    Press({KeyCode::LeftControl, KeyCode::Z});
    EXPECT_NEAR(col->localPos().x, start.x, 1e-4f);
}

}  // namespace

namespace {

// At the software renderer's frame rate a whole drag (press, movement,
// release) arrives while one frame is drawn; the cabinet still goes where
// the pointer went.
TEST_F(ShowroomEditTest, ADragFedDuringOneSlowFrameStillMovesTheCabinet) {
    SkarvoProduct* cabinet = OakCabinetOnLegs();
    ASSERT_NE(cabinet, nullptr);
    SurfaceCollider* col = cabinet->surfaceCollider();
    const Vector2 start = col->localPos();
    Camera* cam = Camera::main();
    Vector2 grab = cam->WorldToScreenPoint(cabinet->transform()->position() + Vector3(0, 0.45f, 0.3f)).xy();
    Input::SetMousePosition(grab);
    Input::SetMouseButton(0, true);
    for (int i = 1; i <= 10; ++i)
        Input::SetMousePosition(grab - Vector2(2.0f * i, 0));
    Input::SetMouseButton(0, false);
    world.Tick(1.2f);
    world.Tick(0.001f);
    world.Tick(0.001f);
    EXPECT_GT(std::fabs(col->localPos().x - start.x), 0.1f);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
}

// Touches reach Input through its touch entry (as the page's touch input feeds it), and the
// first finger is the primary pointer: a one-finger drag moves a cabinet as the mouse does.
TEST_F(ShowroomEditTest, AOneFingerDragMovesTheCabinetAsTheMouseDoes) {
    SkarvoProduct* cabinet = OakCabinetOnLegs();
    ASSERT_NE(cabinet, nullptr);
    SurfaceCollider* col = cabinet->surfaceCollider();
    const Vector2 start = col->localPos();
    const Vector3 cameraAt = Camera::main()->transform()->position();
    Vector2 grab = Camera::main()->WorldToScreenPoint(cabinet->transform()->position() + Vector3(0, 0.45f, 0.3f)).xy();
    // Press, ten moves of 2 px to the left, release where the last move ended.
    auto drag = [&](bool touch) {
        for (int i = 0; i <= 11; ++i) {
            Vector2 at = grab - Vector2(2.0f * std::min(i, 10), 0);
            if (touch) {
                TouchPhase phase = i == 0 ? TouchPhase::Began : i == 11 ? TouchPhase::Ended : TouchPhase::Moved;
                Input::SetTouches({Touch{3, at, i == 0 || i == 11 ? Vector2() : Vector2(-2, 0), phase}});
            } else {
                Input::SetMousePosition(at);
                Input::SetMouseButton(0, i < 11);
            }
            world.Tick();
        }
        Input::SetTouches({});
        world.Tick();
        return col->localPos();
    };
    const Vector2 byMouse = drag(false);
    ASSERT_GT(std::fabs(byMouse.x - start.x), 0.1f);
    Press({KeyCode::LeftControl, KeyCode::Z});
    ASSERT_NEAR(col->localPos().x, start.x, 1e-4f);
    const Vector2 byTouch = drag(true);
    EXPECT_NEAR(byTouch.x, byMouse.x, 1e-3f);
    EXPECT_NEAR(byTouch.y, byMouse.y, 1e-4f);
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    // The finger moved the cabinet, not the view.
    EXPECT_LT((Camera::main()->transform()->position() - cameraAt).magnitude(), 1e-3f);
}

}  // namespace
