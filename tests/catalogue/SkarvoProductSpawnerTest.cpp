/*
 * Drags a menu tile onto the wall and checks what the spawner leaves in the room. DragIn gives the
 * spawner a template's draggable, plays the drag from the tile to a wall position and collects the
 * active products. A template with a spawnInstead list is replaced by the products recorded there,
 * mounted on each other and undone as one step; one without such a list spawns itself.
 */
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "catalogue/SkarvoProductSpawner.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

namespace catalogue_test {
namespace {

// A menu tile that spawns from a catalogue template, dragged onto the wall.
class SkarvoProductSpawnerTest : public CatalogueFixture {
protected:
    void SetUp() override {
        AddRoom();
        GameObject* root = world.CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
        world.CreateGameObject("UI Camera", root->transform())->AddComponent<UICamera>();
        GameObject* tile = world.CreateGameObject("Tile", root->transform());
        tile->transform()->SetPosition({0, 500, 0});
        auto* w = tile->AddComponent<UIWidget>();
        // With the pivot at the bottom left the tile covers x 0 to 120 and y 500 to 580, so the
        // drag in DragIn, which starts at (60, 540), begins at its centre.
        w->pivot = UIWidget::Pivot::BottomLeft;
        w->SetDimensions(120, 80);
        w->raycastTarget = true;
        spawner = tile->AddComponent<SkarvoProductSpawner>();
        world.Tick();
    }
    // Drags from the tile to the wall position and returns the products that are now in the room.
    std::vector<SkarvoProduct*> DragIn(Product* templ, Vector2 wallPosition) {
        spawner->draggable = templ->draggable();
        Drag({60, 540}, ScreenOfWall(wallPosition));
        world.Tick();
        std::vector<SkarvoProduct*> placed;
        // Products that were undone or switched off stay in the list, so they are filtered out
        // here. The order of the list is kept, and the tests rely on it when they index the
        // result.
        for (Product* p : Product::all)
            if (auto* f = dynamic_cast<SkarvoProduct*>(p); f && f->gameObject()->activeInHierarchy())
                placed.push_back(f);
        return placed;
    }
    // Each key is followed by a space, also the last one, which is why the expected strings end in
    // a space.
    static std::string Keys(const std::vector<SkarvoProduct*>& products) {
        std::string out;
        for (SkarvoProduct* p : products)
            out += p->GetKey() + " ";
        return out;
    }

    SkarvoProductSpawner* spawner = nullptr;
};

TEST_F(SkarvoProductSpawnerTest, ReadyMadeGroupIsDraggedInAsOneProductAndOneUndoStep) {
    std::vector<SkarvoProduct*> placed = DragIn(Template("WALL_MODULE_70_SHELVES"), {0.4f, 0.5f});
    ASSERT_EQ(Keys(placed), "WALL_MODULE_70 SHELF_70 SHELF_70 FLAP_DOOR_70 ");
    SkarvoProduct* module = placed[0];
    // The module comes from the plain module's template and not from the group entry that was
    // dragged.
    EXPECT_EQ(module->sourcePrefab.get(), Template("WALL_MODULE_70"));
    EXPECT_EQ(module->surfaceCollider()->surface(), wall);
    EXPECT_NEAR(module->surfaceCollider()->localPos().x, 0.4f, 0.05f);
    EXPECT_EQ(At(module, 1), placed[1]);
    EXPECT_EQ(At(module, 2), placed[2]);
    EXPECT_EQ(At(module, 10), placed[3]);
    for (SkarvoProduct* p : placed)
        EXPECT_EQ(Code(p), "16") << p->GetKey();
    // The shelves moved with the module to where it was dropped.
    EXPECT_NEAR(placed[1]->transform()->position().x, Point(module, 1)->transform()->position().x, 1e-4f);

    // Four products were placed, but the user made one drag, so a single undo has to take them all
    // away.
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    RuntimeUndo::Undo();
    world.Tick();
    for (SkarvoProduct* p : placed)
        EXPECT_FALSE(p->gameObject()->activeSelf()) << p->GetKey();
    RuntimeUndo::Redo();
    world.Tick();
    for (SkarvoProduct* p : placed)
        EXPECT_TRUE(p->gameObject()->activeSelf()) << p->GetKey();
}

TEST_F(SkarvoProductSpawnerTest, MirroredFrontOfAGroupStaysMirrored) {
    std::vector<SkarvoProduct*> placed = DragIn(Template("WALL_MODULE_35_TALL_DOOR"), {-0.5f, 0.3f});
    ASSERT_EQ(Keys(placed), "WALL_MODULE_35_TALL SHELF_35 DOOR_35_TALL ");
    // A front is mirrored by a negative x scale, which has to survive both the record and the
    // mounting on its point.
    EXPECT_LT(placed[2]->transform()->localScale().x, 0);
    EXPECT_EQ(At(placed[0], 10), placed[2]);
}

TEST_F(SkarvoProductSpawnerTest, TemplateWithoutAGroupSpawnsItselfAsTheCoreSpawnerDoes) {
    std::vector<SkarvoProduct*> placed = DragIn(Template("WALL_MODULE_70"), {0.4f, 0.5f});
    ASSERT_EQ(Keys(placed), "WALL_MODULE_70 ");
    EXPECT_EQ(placed[0]->sourcePrefab.get(), Template("WALL_MODULE_70"));
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
}

TEST_F(SkarvoProductSpawnerTest, GroupWhoseFirstProductIsMissingSpawnsNothing) {
    SkarvoProduct* entry = Template("WALL_MODULE_70_SHELVES");
    // The next line edits the template itself, so its list is copied first and put back before the
    // checks.
    const std::vector<SerializedProduct> authored = entry->spawnInstead;
    entry->spawnInstead.front().productKey = "NO_SUCH_MODULE";
    std::vector<SkarvoProduct*> placed = DragIn(entry, {0.4f, 0.5f});
    entry->spawnInstead = authored;
    EXPECT_EQ(Keys(placed), "");
    EXPECT_TRUE(Warned("spawnedProducts[0] is null"));
    EXPECT_TRUE(Warned("has no first product to drag"));
    // A drag that produces no product must not leave an empty step for the user to undo.
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

}  // namespace
}  // namespace catalogue_test
