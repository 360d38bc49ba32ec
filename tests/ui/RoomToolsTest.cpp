/*
 * Works the room's tools as a customer does, through buttons, drags and typed text: copying a
 * furnished module, measuring the room, setting up a wall and changing a door's hinge side. Each
 * test builds the menus, brings in products and then compares what the interface shows with the
 * room behind it, such as the bill, the undo count, surface rectangles and transforms. Frames are
 * run between an action and its check so that buttons, labels and positions can catch up. The
 * measuring and wall tests need a renderer and are skipped without one; the other two can do
 * without.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MenusFixture.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/HingeSelector.h"
#include "catalogue/Measurer.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/RuntimeUndo.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/ZarnCamera.h"
#include "data/scene/SerializedScene.h"
#include "platform/input/Input.h"
#include "platform/math/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "support/SkarvoPoints.h"
#include "ui/Duplicator.h"
#include "ui/MyWall.h"
#include "ui/ProductInspector.h"
#include "ui/ProductScreenRect.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class RoomToolsTest : public MenusFixture {
protected:
    using Bill = std::map<std::string, int>;

    // Adds up the counts by item number. The map sorts by that number, so two bills compare equal
    // whatever the order of their lines, and an item listed twice, with 1 and 2, counts as 3.
    Bill Lines() {
        const auto bill = SkarvoProductOverview::OfRoom();
        Bill out;
        for (const auto& line : bill->products)
            out[line.id] += line.count;
        return out;
    }
    // Legs and doors from the module's accessory groups, a shelf on its first shelf point.
    void Furnish(SkarvoProduct* module) {
        module->accessoryButtons[1].Attach();
        module->accessoryButtons[3].Attach();
        SkarvoProduct* shelf = CatalogueServices::FindProduct("SHELF_70");
        ASSERT_NE(shelf, nullptr);
        auto* copy = world.Instantiate(shelf->gameObject())->GetComponent<SkarvoProduct>();
        // Instantiated directly and not dragged from the menu, the copy is told here which
        // catalogue product it came from.
        copy->sourcePrefab = shelf;
        auto* snap = dynamic_cast<SkarvoDraggableSnap*>(copy->draggable());
        ASSERT_TRUE(snap && snap->SetPoint(PointWithId(module, 1)));
        Run(0.2f);
    }
    GameObject* Button(const char* name) { return Named(name); }
    // Clicks a text field and types into it as the keyboard does.
    void Type(GameObject* field, const std::string& text) {
        Click(field);
        // Twelve backspaces empty the field first; the longest text typed in these tests has eight
        // characters. The tick after them lets the field handle the erasing before the new text
        // arrives.
        Input::AddText(std::string(12, '\b'));
        world.Tick();
        Input::AddText(text);
        world.Tick();
    }
    static std::string Text(GameObject* go) { return go->GetComponent<UILabel>()->text(); }
    // The renderers of a product's own tree, boxed.
    static Bounds BoundsOf(Product* p) {
        // The box starts from the first renderer, so the product must have at least one.
        std::vector<MeshRenderer*> rs = p->gameObject()->GetComponentsInChildren<MeshRenderer>();
        Bounds b = rs.front()->bounds();
        for (MeshRenderer* r : rs)
            b.Encapsulate(r->bounds());
        return b;
    }
    // Pixels of text ink (near-black) in a screen rectangle of a bottom-up RGBA frame.
    static int Ink(const std::vector<uint8_t>& rgba, Rect r) {
        int n = 0;
        // The rectangle is cut to the frame, so one that reaches past an edge never reads outside
        // the buffer. Rows count from the bottom, as the rectangle's y does.
        for (int y = std::max(0, static_cast<int>(r.yMin())); y < std::min(kHeight, static_cast<int>(r.yMax())); ++y)
            for (int x = std::max(0, static_cast<int>(r.xMin())); x < std::min(kWidth, static_cast<int>(r.xMax()));
                 ++x) {
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
                // Dark means a channel sum below 270: 80, 90, 95 adds up to 265 and counts, 90,
                // 90, 90 does not.
                n += rgba[i] + rgba[i + 1] + rgba[i + 2] < 3 * 90;
            }
        return n;
    }
};

TEST_F(RoomToolsTest, DuplicatorCopiesAFurnishedModuleBesideItUntilTheFloorEnds) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    Furnish(module);
    // The bill of one furnished module. It needs several lines, or the doubling checked below
    // would say little about the accessories.
    const Bill one = Lines();
    ASSERT_GE(one.size(), 3u);
    ASSERT_NE(Button("DuplicateRight"), nullptr);
    ASSERT_NE(Button("DuplicateLeft"), nullptr);

    // The arrows stand either side of the module on the screen.
    const Vector2 middle = ScreenOf(module);
    EXPECT_GT(CentreOf(Button("DuplicateRight")).x, middle.x + 40);
    EXPECT_LT(CentreOf(Button("DuplicateLeft")).x, middle.x - 40);
    // They follow the view when it turns, and stay beside the module.
    auto* orbit = StandardConfigurator::ZarnCamera::instance;
    ASSERT_NE(orbit, nullptr);
    const Vector2 before = CentreOf(Button("DuplicateRight"));
    orbit->pyz.y += 12;
    Run(0.5f);
    const Vector2 after = CentreOf(Button("DuplicateRight"));
    // The arrow must really have moved, or the check after it would pass for one that stays put.
    EXPECT_GT((after - before).magnitude(), 5);
    EXPECT_GT(after.x, ScreenOf(module).x + 20);
    orbit->pyz.y -= 12;
    Run(0.5f);
    // From any side, the arrows cover neither the module nor the menu or the inspector.
    for (float turn : {-50.0f, -25.0f, 25.0f, 50.0f}) {
        SCOPED_TRACE(turn);
        orbit->pyz.y += turn;
        Run(0.5f);
        Rect shown;
        ASSERT_TRUE(ProductScreenRect::Of(module, *Camera::main(), shown));
        for (const char* name : {"DuplicateLeft", "DuplicateRight"}) {
            GameObject* arrow = Button(name);
            // In some views an arrow may not be offered at all; only one that is shown can cover
            // something.
            if (!arrow) continue;
            const Rect r = arrow->GetComponent<UIWidget>()->worldRect();
            EXPECT_FALSE(r.Overlaps(shown)) << name;
            for (const char* panel : {"LeftMenu/Panel", "Inspector/Card"})
                EXPECT_FALSE(r.Overlaps(Path(interface, panel)->GetComponent<UIWidget>()->worldRect()))
                    << name << " " << panel;
        }
        // Each turn is taken back, so the angles count from the starting view and do not add up.
        orbit->pyz.y -= turn;
    }
    Run(0.5f);

    const size_t steps = RuntimeUndo::undoCount();
    Click(Button("DuplicateRight"));
    // The inspector moves on to the copy, which is how the test gets hold of it.
    SkarvoProduct* copy = inspector->currentProduct();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, module);
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    // The copy must bring its legs, doors and shelf along, so every line of the bill doubles, not
    // just the module's.
    Bill two = one;
    for (auto& [id, count] : two)
        count *= 2;
    EXPECT_EQ(Lines(), two);
    const Rect a = module->surfaceCollider()->rect();
    const Rect b = copy->surfaceCollider()->rect();
    // Right on the screen is -x on the floor surface, so the copy's xMax touches the original's
    // xMin: an original from 1.0 to 1.7 gets a copy from 0.3 to 1.0.
    EXPECT_NEAR(b.xMax(), a.xMin(), 1e-3f);
    EXPECT_NEAR(b.y, a.y, 1e-3f);
    EXPECT_NEAR(copy->transform()->position().y, module->transform()->position().y, 1e-3f) << "stands on its legs";
    // The copy's own left side is the original: no button there.
    EXPECT_EQ(Button("DuplicateLeft"), nullptr);

    // Moved against the floor's right end (surface -x), the copy offers no right button and makes nothing.
    StandardConfigurator::SurfaceCollider* col = copy->surfaceCollider();
    const Rect floorRect = col->surface()->ToRect();
    // Shifts by the distance between the two edges, less a gap of 0.05. With the floor starting at
    // -2 and the copy at -0.5 the shift is -1.45, which puts the copy's edge at -1.95, too close
    // for another module.
    col->SetPosition(col->localPos() + Vector2(floorRect.xMin() + 0.05f - col->rect().xMin(), 0));
    Run(0.2f);
    EXPECT_EQ(Button("DuplicateRight"), nullptr);
    EXPECT_NE(Button("DuplicateLeft"), nullptr);
    const size_t count = Product::all.size();
    // Called directly because there is no button to click: the refusal has to come from Spawn
    // itself, with no product added and the selection unchanged.
    EXPECT_EQ(Duplicator::instance()->Spawn(Duplicator::Side::Right), nullptr);
    EXPECT_EQ(Product::all.size(), count);
    EXPECT_EQ(inspector->currentProduct(), copy);

    // Moving the collider by hand recorded no step, so the latest one is still the copying. Undo
    // switches the copy off without destroying it, and its pointer stays usable.
    RuntimeUndo::Undo();
    Run(0.2f);
    EXPECT_FALSE(copy->gameObject()->activeSelf());
    EXPECT_EQ(Lines(), one);
}

TEST_F(RoomToolsTest, MeasureToggleLabelsTheRoomAndFollowsAMovedCabinet) {
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    SkarvoProduct* first = PlaceAndInspectFloorModule();
    ASSERT_NE(first, nullptr);
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    SkarvoProduct* second = DragOut(Tile(floors, "FLOOR_MODULE_70"), {420, 420});
    ASSERT_NE(second, nullptr);
    Run(0.5f);
    Measurer* measurer = Measurer::instance();
    ASSERT_NE(measurer, nullptr);
    EXPECT_FALSE(measurer->on());
    // The frame without measures is taken first, as the base for the ink comparison at the end.
    std::vector<uint8_t> off, on;
    ASSERT_TRUE(FrameCapture::Capture(kWidth, kHeight, off));

    ASSERT_NE(Named("MeasureButton"), nullptr);
    Click(Named("MeasureButton"));
    ASSERT_TRUE(measurer->on());
    // The room's extent, from the floor up.
    auto expected = [&] {
        Bounds b = BoundsOf(first);
        b.Encapsulate(BoundsOf(second));
        // A point on the floor under the middle of the box can only change its height. Cabinets
        // reaching from 0.1 to 0.9 would measure 0.8 by themselves and 0.9 with the floor
        // included.
        b.Encapsulate(Vector3(b.center.x, 0, b.center.z));
        return std::pair{Measurer::Centimetres(b.size().x), Measurer::Centimetres(b.size().y)};
    };
    auto [width, height] = expected();
    GameObject* top = Named("Label", measurer->top.container.get());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Text(top), width);
    EXPECT_EQ(Text(Named("Label", measurer->left.container.get())), height);
    EXPECT_EQ(Text(Named("Label", measurer->right.container.get())), height);

    // Dragged further along the wall, the width grows with it.
    const Vector2 from = ScreenOf(second);
    pointer.Drag(from, from + Vector2(-60, 0), 10);
    Run(0.5f);
    auto [wider, same] = expected();
    // Makes sure the drag changed the width; otherwise a label that never updates would pass the
    // next check.
    EXPECT_NE(wider, width);
    EXPECT_EQ(Text(top), wider);
    EXPECT_EQ(same, height);

    // The labels are drawn: dark text where they stand, none there before.
    ASSERT_TRUE(FrameCapture::Capture(kWidth, kHeight, on));
    SaveScreenshot("room-tools-measure");
    for (const Measurer::Line* l : {&measurer->top, &measurer->left, &measurer->right}) {
        const Rect r = l->label->worldRect();
        SCOPED_TRACE(l->label->text());
        // The whole label must be inside the frame, or Ink would count only a part of it.
        EXPECT_TRUE(r.xMin() >= 0 && r.xMax() <= kWidth && r.yMin() >= 0 && r.yMax() <= kHeight);
        // Both frames are counted over the same rectangle, so dark things already there do not
        // pass for text. The label has to add more than 60 dark pixels.
        EXPECT_GT(Ink(on, r), Ink(off, r) + 60);
    }

    Click(Named("MeasureButton"));
    EXPECT_FALSE(measurer->on());
    EXPECT_EQ(Named("Label", measurer->top.container.get()), nullptr);
}

TEST_F(RoomToolsTest, WallFromTheWindowCarriesAWallModule) {
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    GameObject* window = Path(interface, "WallWindow");
    ASSERT_NE(window, nullptr);
    MyWall* wall = window->GetComponent<MyWall>();
    // The window must have found the room's wall and its surface; the quad stays switched off
    // until a size is set up.
    ASSERT_TRUE(wall && wall->wall.get() && wall->wallSurface.get()) << "the room's wall is not found";
    GameObject* quad = wall->wall->gameObject();
    EXPECT_FALSE(quad->activeSelf());

    Click(Named("WallButton"));
    Run(0.3f);
    ASSERT_TRUE(wall->open());
    GameObject* card = Path(window, "Card");
    // Unusable sizes are explained and set up nothing.
    for (const char* bad : {"", "abc", "0", "-300", "10000000"}) {
        // Nothing, letters, zero, a negative number and a far too large one. The height is a good
        // one each time, so the refusal is down to the width.
        SCOPED_TRACE(bad);
        Type(Path(card, "Width"), bad);
        Type(Path(card, "Height"), "250");
        Click(Path(card, "Setup"));
        EXPECT_TRUE(wall->open());
        EXPECT_FALSE(quad->activeSelf());
        GameObject* message = Named("Message", window);
        ASSERT_NE(message, nullptr);
        EXPECT_NE(Text(message).find("whole centimetres"), std::string::npos);
    }
    SaveScreenshot("room-tools-wall-window");
    Type(Path(card, "Width"), "300");
    Type(Path(card, "Height"), "250");
    // The chosen colour is the one ringed.
    auto ringed = [&](const char* swatch) {
        // A swatch without a ring and one whose ring is hidden both count as not chosen.
        GameObject* ring = Path(card, std::string("Colours/") + swatch + "/Ring");
        return ring && ring->GetComponent<UIWidget>()->isVisible();
    };
    EXPECT_TRUE(ringed("White"));
    Click(Path(card, "Colours/Sage"));
    // Goes through all five swatches, so the ring must also have left White.
    for (const char* swatch : {"White", "Sand", "Sage", "Dove", "Graphite"})
        EXPECT_EQ(ringed(swatch), std::string(swatch) == "Sage") << swatch;
    Click(Path(card, "Setup"));
    Run(0.3f);
    EXPECT_FALSE(wall->open());
    ASSERT_TRUE(quad->activeSelf());
    // The fields take centimetres and the scene uses metres: 300 by 250 becomes a scale of 3 by
    // 2.5. The centre then has to stand at half the height, 1.25, for the lower edge to meet the
    // floor.
    EXPECT_NEAR((quad->transform()->localScale() - Vector3(3, 2.5f, 1)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(quad->transform()->position().y, 1.25f, 1e-5f);
    const Color tint = wall->wall->material()->GetColor("_Color");
    // The expected tint is written as colour bytes: 0xc2 is 194, or about 0.76, and 0xb7 is 183,
    // or about 0.72.
    EXPECT_NEAR(tint.g, 0xc2 / 255.0f, 0.01f);
    EXPECT_NEAR(tint.r, 0xb7 / 255.0f, 0.01f);

    // A wall module dragged onto it hangs there.
    Click(Category("CATEGORY_WALL_MODULES"));
    Run(0.5f);
    // The drop point is chosen on the wall and projected through the camera, so the drag hits the
    // wall wherever the view puts it.
    const Vector3 spot = wall->wallSurface->LocalToWorld({0.3f, 0.2f});
    const Vector3 s = Camera::main()->WorldToScreenPoint(spot);
    SkarvoProduct* module = DragOut(Tile(Category("CATEGORY_WALL_MODULES"), "WALL_MODULE_70"), {s.x, s.y});
    ASSERT_NE(module, nullptr);
    Run(0.3f);
    SaveScreenshot("room-tools-wall");
    EXPECT_EQ(module->surfaceCollider()->surface(), wall->wallSurface.get());
    EXPECT_TRUE(module->draggable()->IsValidPosition());

    // Setting up closed the window, so it is opened again to reach the remove button.
    Click(Named("WallButton"));
    Click(Path(card, "Remove"));
    EXPECT_FALSE(quad->activeSelf());
}

TEST_F(RoomToolsTest, HingeButtonsOverASelectedDoorMirrorItAndUndo) {
    // Only the screenshot needs a renderer, so the test falls back to a build without one.
    const bool rendering = Build(true) || Build(false);
    ASSERT_TRUE(rendering);
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    Furnish(module);
    SkarvoProduct* door = nullptr;
    // Takes the first door in the list that has hinge buttons. Products switched off stay in the
    // list and are passed over.
    for (Product* p : Product::all)
        if (auto* f = dynamic_cast<SkarvoProduct*>(p); f && f->hingeButtons && f->gameObject()->activeInHierarchy())
            door = door ? door : f;
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Named("LeftHinge"), nullptr) << "shown before a door is selected";
    ClickAt(ScreenOf(door));
    ASSERT_EQ(inspector->currentProduct(), door);
    GameObject* left = Named("LeftHinge");
    GameObject* right = Named("RightHinge");
    ASSERT_TRUE(left && right);
    // Over the door: either side of its middle, above its centre.
    const Vector2 middle = ScreenOf(door);
    EXPECT_LT(CentreOf(left).x, middle.x);
    EXPECT_GT(CentreOf(right).x, middle.x);
    EXPECT_GT(CentreOf(left).y, middle.y);
    // The button for the side already in use is disabled.
    EXPECT_FALSE(left->GetComponent<UIButton>()->enabled());
    if (context) SaveScreenshot("room-tools-hinges");
    // Hinged left, as one faces it: the handle on the right, and the left button reads as chosen
    // (the accent with a light caption), the right one as the other choice.
    GameObject* handle = Named("Handle", door->gameObject());
    ASSERT_NE(handle, nullptr);
    // Worked out anew on each call, so it follows the handle when the door is mirrored.
    auto handleX = [&] { return Camera::main()->WorldToScreenPoint(handle->transform()->position()).x; };
    EXPECT_GT(handleX(), ScreenOf(door).x + 10);
    // Tells the accent by its green: below 0.5 but more than 0.2 above red, with a light caption.
    // A fill of red 0.1 and green 0.4 passes, a light grey one does not.
    auto chosen = [](GameObject* button) {
        const Color fill = button->GetComponent<UIWidget>()->color;
        const Color caption = button->GetComponentInChildren<UILabel>()->color;
        return fill.g < 0.5f && fill.g > fill.r + 0.2f && caption.r > 0.9f;
    };
    EXPECT_TRUE(chosen(left));
    EXPECT_FALSE(chosen(right));

    // Mirroring shows as a change of sign in the x scale, which is why it must start above zero.
    const float scale = door->transform()->localScale().x;
    ASSERT_GT(scale, 0);
    const size_t steps = RuntimeUndo::undoCount();
    Click(right);
    // The first click disabled this button, so the second must neither turn the door back nor add
    // an undo step.
    Click(right);
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, -scale);
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    EXPECT_TRUE(left->GetComponent<UIButton>()->enabled());
    EXPECT_FALSE(right->GetComponent<UIButton>()->enabled());
    EXPECT_LT(handleX(), ScreenOf(door).x - 10);
    EXPECT_TRUE(chosen(right));
    EXPECT_FALSE(chosen(left));
    RuntimeUndo::Undo();
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, scale);
    EXPECT_TRUE(right->GetComponent<UIButton>()->enabled());
    // Redo leaves the door mirrored, as the snapshot below needs it.
    RuntimeUndo::Redo();
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, -scale);

    // The mirrored door comes back mirrored from a snapshot of the room.
    const std::string packed = SerializedScene::PackFromScene().ToJson();
    SerializedScene scene;
    std::string error;
    ASSERT_TRUE(SerializedScene::FromJson(packed, scene, error)) << error;
    int mirrored = 0;
    for (const SerializedProduct& r : scene.products)
        mirrored += r.flipped;
    EXPECT_EQ(mirrored, 1);
    // Goes over a copy of the list, since destroying products may change the list itself.
    for (Product* p : std::vector<Product*>(Product::all)) {
        p->gameObject()->SetActive(false);
        world.Destroy(p->gameObject());
    }
    // Lets the removal finish, so the old products do not mix with the ones unpacked next.
    Run(0.1f);
    scene.UnpackToScene();
    Run(0.1f);
    // Comparing the whole text covers everything the snapshot holds, not just the flipped door.
    EXPECT_EQ(SerializedScene::PackFromScene().ToJson(), packed);
}

}  // namespace
