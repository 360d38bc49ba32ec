#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/Dealer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIGrid.h"
#include "ui/ExpandableList.h"
#include "ui/ProductMenu.h"
#include "ui/SeriesMenu.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class MenusTest : public MenusFixture {};

TEST_F(MenusTest, SeriesMenuEmptiesTheRoomAndFillsTheProductMenu) {
    ASSERT_TRUE(Build());
    Run(0.1f);
    ASSERT_FALSE(Product::all.empty());  // the demo arrangement
    seriesMenu->Open();
    Run(0.6f);
    EXPECT_EQ(Product::all.size(), 0u);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->key, "MODULE");
    std::vector<std::string> titles;
    for (auto& l : productMenu->lists())
        titles.push_back(l->gameObject()->name);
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
    ChooseSeries();
    Click(Category("CATEGORY_WALL_MODULES"));
    Run(0.5f);
    SaveScreenshot("menus-left");
}

}  // namespace
