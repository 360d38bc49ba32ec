/*
 * Checks two tools that work on furniture already in the room: Measurer, which draws labelled
 * lines around the active products, and HingeSelector, which mirrors a door to change its hinge
 * side. Each fixture builds its tool by hand from bare UI components and ticks the world once
 * before it is used. The expected numbers follow from boxes of known size or from the bounds of
 * the product's own renderers. The hinge test also takes a mirrored door through a serialized
 * record and through undo and redo.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "CatalogueFixture.h"
#include "catalogue/HingeSelector.h"
#include "catalogue/Measurer.h"
#include "catalogue/SerializedProduct.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace catalogue_test {
namespace {

class MeasurerTest : public CatalogueFixture {
protected:
    // A measurer whose line halves sit 100 units apart, `a` at x scale 2.
    Measurer* AddMeasurer() {
        GameObject* go = world.CreateGameObject("Measurer");
        auto* m = go->AddComponent<Measurer>();
        for (Measurer::Line* l : {&m->left, &m->right, &m->top, &m->bottom}) {
            // Each line gets a container of its own, because showing or hiding a line means
            // switching that object, which is what Shown() reads.
            GameObject* c = world.CreateGameObject("Line", go->transform());
            l->container = c;
            l->a = world.CreateGameObject("A", c->transform())->AddComponent<UISprite>();
            l->b = world.CreateGameObject("B", c->transform())->AddComponent<UISprite>();
            l->label = world.CreateGameObject("Label", c->transform())->AddComponent<UILabel>();
            l->a->transform()->SetLocalPosition({-50, 0, 0});
            l->a->transform()->SetLocalScale({2, 1, 1});
            l->b->transform()->SetLocalPosition({50, 0, 0});
        }
        // Ticks after the wiring, so that the measurer runs with its four lines in place.
        world.Tick();
        return m;
    }
    // A bare product drawn as a box of that size around `centre`.
    Product* Block(Vector3 size, Vector3 centre) {
        GameObject* go = world.CreateGameObject("Block");
        go->transform()->SetPosition(centre);
        go->AddComponent<MeshFilter>()->sharedMesh = MeshFactory::Box(size);
        go->AddComponent<MeshRenderer>();
        return go->AddComponent<Product>();
    }
    static std::string Label(const Measurer::Line& l) { return l.label->text(); }
    static bool Shown(const Measurer::Line& l) { return l.container->activeSelf(); }
};

TEST_F(MeasurerTest, LabelsTheFurnitureFromTheFloorUpAndHidesWithoutAny) {
    Measurer* m = AddMeasurer();
    EXPECT_EQ(Measurer::instance(), m);
    EXPECT_FALSE(m->on());
    EXPECT_FALSE(Shown(m->top));

    // 2.4 m wide, 0.9 m high, hanging 0.5 m above the floor.
    Product* a = Block({1.2f, 0.9f, 0.4f}, {-0.6f, 0.95f, 1});
    // The first box spans x -1.2 to 0 and this one 0 to 1.2, which gives 2.4 m together. It
    // reaches up to 1.0 only, so the first box's top at 1.4 sets the height.
    Block({1.2f, 0.5f, 0.4f}, {0.6f, 0.75f, 1});
    world.Tick();
    m->Toggle();
    EXPECT_TRUE(m->on());
    for (const Measurer::Line* l : {&m->top, &m->bottom}) {
        EXPECT_EQ(Label(*l), "240 cm");
        EXPECT_TRUE(Shown(*l));
    }
    // The side lines run from the floor to the top at 0.95 + 0.45 = 1.4 m, not over the 0.9 m of
    // the box alone.
    for (const Measurer::Line* l : {&m->left, &m->right})
        EXPECT_EQ(Label(*l), "140 cm");
    EXPECT_NEAR(m->origin().x, 0, 1e-4f);
    // The box's lower z face is at 1 - 0.2 = 0.8, and the origin sits 0.01 further in.
    EXPECT_NEAR(m->origin().z, 0.81f, 1e-4f);
    // 16 cm outside the box: the right line on the frame's right (world -x), the top one above.
    EXPECT_NEAR(m->right.from.x, -1.36f, 1e-4f);
    // The lines keep the measured length although they are moved out by 0.16: the right one from
    // the edge at -1.2 to -1.36, the top one from 1.4 to 1.56.
    EXPECT_NEAR((m->right.to - m->right.from).y, 1.4f, 1e-4f);
    EXPECT_NEAR(m->top.from.y, 1.56f, 1e-4f);
    EXPECT_NEAR((m->top.to - m->top.from).magnitude(), 2.4f, 1e-4f);
    // The bottom line runs along the front edge, on the floor.
    EXPECT_NEAR(m->bottom.from.z, 1.21f, 1e-4f);

    // (2400 - 100) / 2 for each half, over the half's own x scale; too short a line has no halves.
    for (auto [length, a, b] : std::vector<std::tuple<float, int, int>>{{2400, 575, 1150}, {60, 0, 0}}) {
        // For the second case 60 - 100 is below zero, and the width must end at 0 rather than
        // negative.
        m->top.SetLength(length);
        EXPECT_EQ(m->top.a->width(), a) << length;
        EXPECT_EQ(m->top.b->width(), b) << length;
    }

    // An inactive product is left out.
    a->gameObject()->SetActive(false);
    m->UpdatePositions();
    EXPECT_EQ(Label(m->top), "120 cm");

    // Walks a copy, so the loop holds even if switching a product off changes Product::all.
    for (Product* p : std::vector<Product*>(Product::all))
        p->gameObject()->SetActive(false);
    m->UpdatePositions();
    EXPECT_FALSE(Shown(m->top));
    // With nothing to measure the lines disappear, but the tool stays on.
    EXPECT_TRUE(m->on());
    m->Hide();
    // No product is active at this point, yet Show() brings the lines back with the last label
    // instead of an empty one.
    m->Show();
    EXPECT_TRUE(Shown(m->left));
    EXPECT_EQ(Label(m->top), "120 cm");
    m->Toggle();
    EXPECT_FALSE(m->on());
    EXPECT_FALSE(Shown(m->bottom));
}

TEST_F(MeasurerTest, FollowsADraggedCabinetAndAnErase) {
    AddRoom();
    SkarvoProduct* left = OnWall("WALL_MODULE_70", {0.8f, 1.2f});
    // Wall x -0.8 is world x 0.8, so dragging this module towards higher world x widens the box.
    SkarvoProduct* right = OnWall("WALL_MODULE_70", {-0.8f, 1.2f});
    world.Tick();
    Measurer* m = AddMeasurer();
    m->Show();
    ASSERT_TRUE(m->hasBox());
    const float before = m->box().size().x;
    EXPECT_EQ(Label(m->top), Measurer::Centimetres(before));

    const Vector3 from = right->transform()->position();
    const Vector3 grab = right->surfaceCollider()->transform()->position() + Vector3(0, 0.3f, 0);
    Drag(ScreenOf(grab), ScreenOf(grab + Vector3(0.3f, 0, 0)));
    // The widening is compared with how far the module really went, not with the 0.3 asked for.
    // The check below makes sure it moved, since without movement the comparison would prove
    // nothing.
    const float moved = right->transform()->position().x - from.x;
    ASSERT_GT(moved, 0.1f);
    EXPECT_NEAR(m->box().size().x, before + moved, 1e-3f);
    EXPECT_EQ(Label(m->top), Measurer::Centimetres(m->box().size().x));

    // The label is read straight after the erase, with no Tick or update call in between, so the
    // measurer must react to the erase itself.
    right->Erase();
    EXPECT_EQ(Label(m->top), "70 cm") << "one module left, " << left->key.Value();
}

class HingeSelectorTest : public CatalogueFixture {
protected:
    HingeSelector* AddSelector() {
        GameObject* go = world.CreateGameObject("Hinges");
        auto* h = go->AddComponent<HingeSelector>();
        h->leftButton = world.CreateGameObject("Left", go->transform())->AddComponent<UIButton>();
        h->rightButton = world.CreateGameObject("Right", go->transform())->AddComponent<UIButton>();
        // After this Tick the selector has switched its own object off and waits for Show().
        world.Tick();
        return h;
    }
    static bool Enabled(const Ref<UIButton>& b) { return b->enabled(); }
};

TEST_F(HingeSelectorTest, MirrorsTheFrontOnceAStepAndTheSnapshotKeepsTheSide) {
    AddRoom();
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 1.2f});
    SkarvoProduct* door = On(module, 11, "DOOR_35");
    world.Tick();
    HingeSelector* h = AddSelector();
    EXPECT_EQ(HingeSelector::instance(), h);
    EXPECT_FALSE(h->gameObject()->activeSelf());

    h->Show(door);
    EXPECT_TRUE(h->gameObject()->activeSelf());
    // The button of the side the hinges are on is disabled, so a door that is not mirrored yet
    // offers just the right one.
    EXPECT_FALSE(Enabled(h->leftButton));
    EXPECT_TRUE(Enabled(h->rightButton));
    // Top front centre of the door, buttons at least 80 units from the middle.
    std::vector<MeshRenderer*> rs = door->gameObject()->GetComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(rs.empty());
    // Joins the bounds of all the door's renderers, child objects included, to get the box that
    // the anchor is compared with.
    Bounds box = rs.front()->bounds();
    for (MeshRenderer* r : rs)
        box.Encapsulate(r->bounds());
    EXPECT_NEAR(h->anchor().y, box.max().y, 1e-4f);
    EXPECT_NEAR(h->anchor().z, box.min().z, 1e-4f);
    EXPECT_LE(h->offset(false).x, -80);
    EXPECT_GE(h->offset(true).x, 80);

    const float scaleX = door->transform()->localScale().x;
    const size_t steps = RuntimeUndo::undoCount();
    // The second call finds the door already mirrored, so it must neither flip it back nor add an
    // undo step.
    h->ChooseRight();
    h->ChooseRight();
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, -scaleX);
    EXPECT_TRUE(Enabled(h->leftButton));
    EXPECT_FALSE(Enabled(h->rightButton));

    // The mirrored door comes back mirrored from its record.
    std::vector<Product*> all{module, door};
    SerializedProduct moduleRecord(module, all), doorRecord(door, all);
    EXPECT_TRUE(doorRecord.flipped);
    // The door leaves its point and is switched off, so that the copy made from its record finds
    // the place free.
    Snap(door)->SetPoint(nullptr);
    door->gameObject()->SetActive(false);
    std::vector<Product*> made{module};
    Product* copy = doorRecord.Deserialize(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->transform()->localScale().x, -scaleX);
    door->gameObject()->SetActive(true);
    // The original goes on point 12 this time, as its record was taken while it hung on 11.
    EXPECT_TRUE(Snap(door)->SetPoint(Point(module, 12)));

    // The buttons must follow the undo without another Show(): with the door back on its first
    // side, the left one is disabled again.
    RuntimeUndo::Undo();
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, scaleX);
    EXPECT_FALSE(Enabled(h->leftButton));
    RuntimeUndo::Redo();
    EXPECT_FLOAT_EQ(door->transform()->localScale().x, -scaleX);
    h->Hide();
    EXPECT_FALSE(h->gameObject()->activeSelf());
}

TEST_F(HingeSelectorTest, AProductWithoutRenderersGetsTheFixedPlaces) {
    HingeSelector* h = AddSelector();
    auto* bare = world.CreateGameObject("Bare")->AddComponent<SkarvoProduct>();
    bare->transform()->SetPosition({1, 2, 3});
    // Without renderers there are no bounds to work from, so the selector logs a warning, anchors
    // at the product's own position and puts the buttons at exactly 80 units to either side.
    h->Show(bare);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Could not find renderers on selected product"),
              warnings.end());
    EXPECT_NEAR((h->anchor() - Vector3(1, 2, 3)).magnitude(), 0, 1e-5f);
    EXPECT_FLOAT_EQ(h->offset(false).x, -80);
    EXPECT_FLOAT_EQ(h->offset(true).x, 80);
}

}  // namespace
}  // namespace catalogue_test
