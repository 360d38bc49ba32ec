/*
 * Drives the configurator's menus with a scripted pointer and checks what comes of it in the
 * widgets, the products in the room, the undo history and the current series. Most tests call
 * Build first, which brings the start-up flow to the room view, then open a category, drag a tile
 * out and look at the result after some simulated frames. The registry test starts the interface
 * itself, because it watches the loading stage on the way there. Much of the state read here is
 * static or sits in shared assets, so tests that alter a template, the picture cache or the price
 * list put it back or clear it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "MenusFixture.h"
#include "catalogue/AccessoryGroup.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "core/DraggableSnap.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/SnapPoint.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITexture.h"
#include "ui/ButtonTemplate.h"
#include "ui/EmailBuilder.h"
#include "ui/ExpandableList.h"
#include "ui/GenericPopup.h"
#include "ui/LazyProductPicture.h"
#include "ui/LoadingScreen.h"
#include "ui/PricelistItemTemplate.h"
#include "ui/ProductInspector.h"
#include "ui/ProductMenu.h"
#include "ui/ProductPictures.h"
#include "ui/SeriesMenu.h"
#include "ui/StartupState.h"
#include "ui/WindowBase.h"

namespace {

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;

class MenusTest : public MenusFixture {};

TEST_F(MenusTest, SeriesMenuEmptiesTheRoomAndFillsTheProductMenu) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(Product::all.size(), 0u);
    // Setting up the room must not count as a user step, or undo would be on offer before anything
    // was done.
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->key, "MODULE");
    EXPECT_EQ(productMenu->lists().size(), 3u);  // wall modules, floor modules, extras
    GameObject* walls = Category("CATEGORY_WALL_MODULES");
    ASSERT_NE(walls, nullptr);
    Click(walls);
    // Half a second is 25 frames at 50 per second, time for the list to open before its tiles are
    // looked up.
    Run(0.5f);
    EXPECT_TRUE(walls->GetComponent<ExpandableList>()->open());
    EXPECT_NE(Tile(walls, "WALL_MODULE_70"), nullptr);
}

TEST_F(MenusTest, Screenshot) {
    // Build fails only for want of a renderer, so a machine without one skips the test instead of
    // failing it.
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
    // The drop point lies in the 1280 by 720 window, over the room and clear of the left menu.
    SkarvoProduct* module = DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420});
    ASSERT_NE(module, nullptr);
    ClickAt(ScreenOf(module));
    Run(0.5f);
    EXPECT_EQ(inspector->currentProduct(), module);
    pointer.MoveTo(CentreOf(InspectorPart("Swatch 16")));  // its name shows on hover
    Run(0.2f);
    SaveScreenshot("menus-inspector");
}

}  // namespace

namespace {

TEST_F(MenusTest, StartingOverAsksFirstAndThenEmptiesTheRoomForTheFirstSeries) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = nullptr;
    {
        GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
        Click(floors);
        Run(0.5f);
        module = DragOut(Tile(floors, "FLOOR_MODULE_70"), {700, 420});
    }
    ASSERT_NE(module, nullptr);
    // Without recorded steps here, the zero counts after the restart would prove nothing.
    ASSERT_GT(RuntimeUndo::undoCount(), 0u);
    GenericPopup* popup = GenericPopup::instance();

    Click(Find("LeftMenu/ReturnToSeries"));
    ASSERT_TRUE(popup->visible());
    EXPECT_EQ(popup->title->text(), "Return to series");
    EXPECT_EQ(popup->text->text(), "Your current scene will be lost");
    // Cancel is tried first, while there is still a scene to lose: product and history must both
    // survive it before Ok is allowed to clear them.
    Click(Find("Popup/Card/Cancel"));
    EXPECT_FALSE(popup->visible());
    EXPECT_TRUE(module->gameObject()->activeInHierarchy());
    EXPECT_GT(RuntimeUndo::undoCount(), 0u);

    Click(Find("LeftMenu/ReturnToSeries"));
    Click(Find("Popup/Card/Ok"));
    // Ten frames for the room to be emptied and the series set up again before the counts are
    // read.
    Run(0.2f);
    EXPECT_FALSE(popup->visible());
    EXPECT_TRUE(Product::all.empty());
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
    // Redo has to be empty as well, otherwise a step could bring back a product of the scene that
    // was given up.
    EXPECT_EQ(RuntimeUndo::redoCount(), 0u);
    ASSERT_NE(DealerData::Series::current(), nullptr);
    EXPECT_EQ(DealerData::Series::current()->key, "MODULE");
    EXPECT_EQ(productMenu->lists().size(), 3u);
}

TEST_F(MenusTest, ClickingTheInspectedProductAgainKeepsTheWindowOpen) {
    ASSERT_TRUE(Build());
    SkarvoProduct* module = PlaceAndInspectFloorModule();
    ASSERT_NE(module, nullptr);
    int changes = 0;
    // Registered only after the inspector is open, so the count covers the second click alone.
    WindowBase::onChange().AddListener([&](WindowBase*) { ++changes; });
    ClickAt(ScreenOf(module));
    // A window that closed and opened again would still pass the open check below; the change
    // count tells that apart from one that stayed open.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(inspector->open());
    EXPECT_EQ(inspector->activeProduct(), module);
}

}  // namespace

namespace {

// Without a room that looked products up already, the series menu builds the registry itself, behind a status line.
TEST_F(MenusTest, FirstSeriesBuildsTheRegistryBehindALoadingLine) {
    // Has to be stored before the interface is added, since the interface's first frame starts the
    // start-up flow.
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    // A registry that was already built would leave nothing to load, and the status line waited
    // for below might not appear.
    ASSERT_FALSE(ResourceLookup::Initialized());
    AddInterface();
    ASSERT_TRUE(TickUntil(
        world, [] { return LoadingScreen::instance()->label->text() == "Loading products"; }, 400));
    EXPECT_TRUE(LoadingScreen::instance()->visible());
    // The series becomes current only after the registry is there, so none may be set while the
    // line shows.
    EXPECT_EQ(DealerData::Series::current(), nullptr);
    ASSERT_TRUE(TickUntil(
        world, [] { return StartupState::Current() == StartupState::Step::Room; }, 100));
    EXPECT_TRUE(ResourceLookup::Initialized());
    ASSERT_NE(DealerData::Series::current(), nullptr);
    // Looked up in the world because this test does not go through Build and so does not rely on
    // the fixture's menu pointers.
    EXPECT_EQ(world.FindObjectOfType<ProductMenu>()->lists().size(), 3u);
}

}  // namespace

namespace {

// Each price-list row carries the picture of its product's menu tile, filled
// in after the window opens.
TEST_F(MenusTest, PriceListRowsShowTheProductPicture) {
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    ASSERT_NE(PlaceAndInspectFloorModule(), nullptr);
    inspector->Close();
    Run(0.5f);
    Click(Named("PriceListButton"));
    Run(0.3f);
    GameObject* window = Named("PricelistWindow");
    ASSERT_NE(window, nullptr);
    std::vector<PricelistItemTemplate*> rows;
    window->GetComponentsInChildren(rows, false);
    // With no rows the loop below would pass without checking a single picture.
    ASSERT_FALSE(rows.empty());
    for (PricelistItemTemplate* row : rows) {
        SCOPED_TRACE(row->gameObject()->name);
        UITexture* picture = row->texture.get();
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(picture->textureWidth(), 0);
    }
    SaveScreenshot("menus-price-list");
}

// A drag from a tile scrolls the product menu only while it runs along the
// list; one that leaves the menu with a product leaves the list where the
// press found it, at once and without coasting.
TEST_F(MenusTest, ATileDraggedOutOfTheMenuLeavesTheListWhereItWas) {
    ASSERT_TRUE(Build());
    UIScrollView* list = productMenu->scrollView.get();
    ASSERT_NE(list, nullptr);
    // A category long enough to scroll.
    GameObject* category = nullptr;
    // Tries the categories in turn and keeps the first whose opening makes the list long enough to
    // scroll. One that is too short is reset to null, so running out of candidates ends in the
    // assertion below.
    for (const char* key : {"CATEGORY_EXTRAS", "CATEGORY_FLOOR_MODULES", "CATEGORY_WALL_MODULES"}) {
        category = Category(key);
        if (!category) continue;
        Click(category);
        Run(0.6f);
        if (list->shouldMoveVertically()) break;
        category = nullptr;
    }
    ASSERT_NE(category, nullptr) << "no category fills the menu";
    GameObject* tile = nullptr;
    // Keeps the first active child of the grid; later ones leave the choice as it is.
    for (Transform* t : category->GetComponentInChildren<UIGrid>()->transform()->children())
        if (t->gameObject()->activeInHierarchy()) tile = tile ? tile : t->gameObject();
    ASSERT_NE(tile, nullptr);

    // Along the list it scrolls.
    const Vector2 at = CentreOf(tile);
    pointer.MoveTo(at);
    pointer.Down(at);
    pointer.MoveTo(at + Vector2(0, 60), 4);
    pointer.Up();
    // Lets the list come to rest, so that the position read next is a settled one.
    Run(1.0f);
    const Vector2 scrolled = list->dragAmount();
    // Also puts the list away from its starting position, so a list that merely jumped back to
    // zero would fail the cases below.
    EXPECT_GT(scrolled.y, 0.01f);

    struct Case {
        const char* name;
        Vector2 firstMove;  // inside the menu, before heading for the room
    };
    for (Case c : {Case{"across first", {40, -15}}, Case{"along first", {0, -50}}}) {
        SCOPED_TRACE(c.name);
        // Measured anew in each round, since the scrolling above has moved the tile.
        const Vector2 press = CentreOf(tile);
        const Vector2 before = list->dragAmount();
        // The product of the first round stays in the room, so growth is counted from the start of
        // each round.
        const size_t products = Product::all.size();
        pointer.MoveTo(press);
        pointer.Down(press);
        pointer.MoveTo(press + c.firstMove, 3);
        // True for the first case (-15) and false for the second (-50), which runs along the list
        // and may scroll it until the product comes out.
        if (c.firstMove.y > -20) {
            EXPECT_NEAR(list->dragAmount().y, before.y, 1e-4f) << "set off across the list";
        }
        pointer.MoveTo({700, 420}, 8);
        EXPECT_GT(Product::all.size(), products) << "no product came out";
        // Checked while the button is still down: the list has to be back as soon as the product
        // is out, not only after the drop.
        EXPECT_NEAR(list->dragAmount().y, before.y, 1e-4f) << "once the product is out";
        pointer.Up();
        // A second of frames would show any coasting left over from the drag.
        Run(1.0f);
        EXPECT_NEAR(list->dragAmount().y, before.y, 1e-4f) << "after the drop";
        EXPECT_FALSE(list->isMoving());
    }
}

}  // namespace

namespace {

// Opening a category draws the pictures its tiles lack one a frame: drawn all in the
// frame the category opened, they stalled the window for seconds on a software rasteriser.
TEST_F(MenusTest, OpeningACategoryDrawsItsMissingPicturesOneAFrame) {
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("skarvo-menu-pictures-" + std::to_string(::getpid()));
    // Process ids are reused, and pictures left by an earlier run would be loaded instead of
    // drawn.
    std::filesystem::remove_all(cache);
    ::setenv("SKARVO_CACHE_DIR", cache.c_str(), 1);
    // A destructor does the clean-up because a skip or a failed assertion returns from the test
    // early. It needs its own copy of the path to remove the folder then.
    struct Restore {
        std::filesystem::path folder;
        ~Restore() {
            ::unsetenv("SKARVO_CACHE_DIR");
            std::filesystem::remove_all(folder);
        }
    } restore{cache};
    // Pictures kept in memory by earlier tests of the same process would lower the number drawn,
    // just as files in the folder would.
    ProductPictures::ClearMemory();
    if (!Build(true)) GTEST_SKIP() << "no headless renderer";
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    ASSERT_NE(floors, nullptr);
    std::vector<LazyProductPicture*> tiles;
    floors->GetComponentsInChildren(tiles, true);
    // With a single tile, one picture a frame could not be told from all of them at once.
    ASSERT_GE(tiles.size(), 3u);

    const Vector2 at = CentreOf(Named("Title", floors));
    pointer.MoveTo(at);
    pointer.Down(at);
    pointer.Up();
    int drawn = 0, mostInAFrame = 0, frames = 0;
    // Adds up the growth of a running total frame by frame, so renders from before the click do
    // not count. It stops once there is a picture for each tile, or after 200 frames if some never
    // come.
    for (; frames < 200 && drawn < static_cast<int>(tiles.size()); ++frames) {
        const int before = ProductPictures::counts().rendered;
        Frames(1);
        const int now = ProductPictures::counts().rendered - before;
        mostInAFrame = std::max(mostInAFrame, now);
        drawn += now;
    }
    EXPECT_EQ(drawn, static_cast<int>(tiles.size()));
    // Equality checks both sides: no frame exceeds the limit, and at least one reaches it.
    EXPECT_EQ(mostInAFrame, ProductPictures::kRendersPerFrame);
    for (LazyProductPicture* tile : tiles) {
        SCOPED_TRACE(tile->gameObject()->name);
        ASSERT_NE(tile->texture.get(), nullptr);
        EXPECT_GT(tile->texture->textureWidth(), 0);
    }
}

}  // namespace

namespace {

// The item number of `templ` in `material`, as the bill would find it.
std::string NumberIn(SkarvoProduct* templ, SkarvoMaterial* material) {
    // The item number is read from the product's current material, so the material is swapped in
    // for the call and the authored one put back. The template is shared with the menu, and a
    // material left behind would change the prices its tile shows.
    const Ref<SkarvoMaterial> authored = templ->hMaterial;
    templ->hMaterial = material;
    std::string number = templ->GetVarenr();
    templ->hMaterial = authored;
    return number;
}

TEST_F(MenusTest, TilesShowTheLowestPriceOverTheMaterialsOnceThePricesAreIn) {
    ASSERT_TRUE(Build());
    GameObject* floors = Category("CATEGORY_FLOOR_MODULES");
    ASSERT_NE(floors, nullptr);
    Click(floors);
    Run(0.5f);
    GameObject* tile = Tile(floors, "FLOOR_MODULE_70");
    ASSERT_NE(tile, nullptr);
    UILabel* label = tile->GetComponent<ButtonTemplate>()->label.get();
    ASSERT_NE(label, nullptr);
    const std::string name = ProductMenu::DisplayName("FLOOR_MODULE_70");
    // Before prices are in, the label is the bare name; the price cases compare against the same
    // name.
    EXPECT_EQ(label->text(), name);

    // Two materials of the module with item numbers of their own.
    SkarvoProduct* templ = CatalogueServices::FindProduct("FLOOR_MODULE_70");
    ASSERT_NE(templ, nullptr);
    SkarvoMaterial* authored = templ->hMaterial.get();
    std::string a, b;
    // Takes the first number found and the first that differs from it: numbers 11, 11, 12 give a =
    // 11 and b = 12. Empty numbers are passed over, and materials sharing one number leave b
    // empty.
    for (SkarvoMaterial* m : templ->GetAvailableMaterials()) {
        const std::string n = NumberIn(templ, m);
        if (a.empty())
            a = n;
        else if (b.empty() && n != a)
            b = n;
    }
    ASSERT_FALSE(b.empty());
    // The plinth the module arrives with is on the bill too.
    SkarvoProduct* plinth = nullptr;
    for (const AccessoryGroup& group : templ->accessoryButtons)
        if (group.startOn) plinth = group.mainProduct.get();
    ASSERT_NE(plinth, nullptr);
    // Kept in a variable so that the begin and end handed to the search belong to the same
    // container.
    const auto offered = plinth->GetAvailableMaterials();
    SkarvoMaterial* first = templ->GetAvailableMaterials().front();
    // The plinth is numbered in the module's first material if it is offered in it, otherwise in
    // its own.
    const std::string plinthNumber = NumberIn(
        plinth, std::find(offered.begin(), offered.end(), first) != offered.end() ? first : plinth->hMaterial.get());
    auto* list = world.assets().LoadAs<Pricelist>("ui/data/pricelist.json");
    ASSERT_NE(list, nullptr);
    const std::string valuta = DVar::GetString(EmailBuilder::kValutaKey, EmailBuilder::kValutaFallback);
    const std::string from = DVar::GetString("TILE_PRICE_FROM", "from #");
    // The words before the placeholder, "from " for the fallback text, show whether a label gives
    // a lowest price or a single one.
    const std::string fromWord = from.substr(0, from.find('#'));
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> prices;
        int32_t shown;  // 0: no price
        bool from;
    };
    // "From" is expected only when priced materials differ: 300 and 250 show 250 with it, 300
    // twice shows 300 without. The plinth is added to the module's price, 300 + 49 = 349, but does
    // not make a price by itself.
    const Case cases[] = {
        {"one material priced", {{a, 300}}, 300, false},
        {"two prices", {{a, 300}, {b, 250}}, 250, true},
        {"the same price in both", {{a, 300}, {b, 300}}, 300, false},
        {"none of its numbers", {{"0000", 120}}, 0, false},
        {"with its plinth", {{a, 300}, {plinthNumber, 49}}, 349, false},
        {"a plinth alone is no price", {{plinthNumber, 49}}, 0, false},
    };
    for (const Case& c : cases) {
        // The loaded price list is edited in place, so each case starts by removing the entries of
        // the one before.
        list->data.item.clear();
        for (const auto& [number, price] : c.prices)
            list->data.item.push_back(Pricelist::Data::Product{"", 0, 1, number, price, ""});
        // Five frames for the tile to take up the changed list.
        Run(0.1f);
        const std::string text = label->text();
        // A search backwards from position 0 can match only there, so this tests that the label
        // begins with the name.
        EXPECT_EQ(text.rfind(name, 0), 0u) << c.name << ": " << text;
        if (!c.shown) {
            EXPECT_EQ(text, name) << c.name;
            continue;
        }
        EXPECT_NE(text.find(EmailBuilder::FormatPrice(c.shown, valuta)), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find(fromWord) != std::string::npos, c.from) << c.name << ": " << text;
    }
    // Asking leaves the template in its own material.
    EXPECT_EQ(templ->hMaterial.get(), authored);
    // Takes the last case's entries out of the shared list again.
    list->data.item.clear();
}

}  // namespace
