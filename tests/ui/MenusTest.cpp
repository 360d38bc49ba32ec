#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/server/Dealer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "ui/ExpandableList.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/SeriesMenu.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class MenusTest : public MenusFixture {};

TEST_F(MenusTest, SeriesMenuEmptiesTheRoomAndFillsTheProductMenu) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(Product::all.size(), 0u);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->key, "MODULE");
    EXPECT_EQ(productMenu->lists().size(), 3u);  // wall modules, floor modules, extras
    GameObject* walls = Category("CATEGORY_WALL_MODULES");
    ASSERT_NE(walls, nullptr);
    Click(walls);
    Run(0.5f);
    EXPECT_TRUE(walls->GetComponent<ExpandableList>()->open());
    EXPECT_NE(Tile(walls, "WALL_MODULE_70"), nullptr);
}

TEST_F(MenusTest, Screenshot) {
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    Click(Category("CATEGORY_WALL_MODULES"));
    Run(0.5f);
    SaveScreenshot("menus-left");
}

}  // namespace

namespace {

TEST_F(MenusTest, InspectorScreenshot) {
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    Click(floors);
    Run(0.5f);
    SkarvoProduct* module = DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420});
    ASSERT_NE(module, nullptr);
    ClickAt(ScreenOf(module));
    Run(0.5f);
    EXPECT_EQ(inspector->currentProduct(), module);
    SaveScreenshot("menus-inspector");
}

}  // namespace
