// A ready-made group in the left product menu: dragged out with the pointer,
// it comes into the room as a module with its shelves and front, one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "catalogue/SkarvoMaterial.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "platform/scene/GameObject.h"
#include "support/SkarvoPoints.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class ReadyMadeGroupTest : public MenusFixture {
protected:
    // The keys of the products the drag from the tile to `to` brought in.
    std::vector<SkarvoProduct*> DragGroup(GameObject* tile, Vector2 to) {
        const size_t before = Product::all.size();
        const Vector2 from = CentreOf(tile);
        pointer.MoveTo(from);
        pointer.Down(from);
        pointer.MoveTo(to, 10);
        pointer.Up();
        Run(0.1f);
        std::vector<SkarvoProduct*> added;
        for (size_t i = before; i < Product::all.size(); ++i)
            if (auto* p = dynamic_cast<SkarvoProduct*>(Product::all[i]); p && p->gameObject()->activeInHierarchy())
                added.push_back(p);
        return added;
    }
};

TEST_F(ReadyMadeGroupTest, WallModuleWithShelvesAndFlapDoorComesFromTheMenuAsOneStep) {
    const bool rendering = Build(true) || Build(false);
    ASSERT_TRUE(rendering);
    GameObject* walls = Category("CATEGORY_WALL_MODULES");
    ASSERT_NE(walls, nullptr);
    Click(walls);
    Run(0.5f);
    GameObject* tile = Tile(walls, "WALL_MODULE_70_SHELVES");
    ASSERT_NE(tile, nullptr);
    const size_t steps = RuntimeUndo::undoCount();

    std::vector<SkarvoProduct*> added = DragGroup(tile, {640, 420});
    std::string keys;
    for (SkarvoProduct* p : added)
        keys += p->GetKey() + " ";
    ASSERT_EQ(keys, "WALL_MODULE_70 SHELF_70 SHELF_70 FLAP_DOOR_70 ");
    SkarvoProduct* module = added[0];
    EXPECT_EQ(ProductOnPoint(module, 1), added[1]);
    EXPECT_EQ(ProductOnPoint(module, 2), added[2]);
    EXPECT_EQ(ProductOnPoint(module, 10), added[3]);
    for (SkarvoProduct* p : added)
        EXPECT_EQ(p->hMaterial ? p->hMaterial->id : std::string(), "16") << p->GetKey();
    EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
    if (context) SaveScreenshot("ready-made-group");

    RuntimeUndo::Undo();
    Run(0.1f);
    for (SkarvoProduct* p : added)
        EXPECT_FALSE(p->gameObject()->activeInHierarchy()) << p->GetKey();
}

}  // namespace
