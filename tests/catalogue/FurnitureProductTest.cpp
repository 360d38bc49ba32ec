/*
 * Exercises a product through its own methods: key and name lookup, erasing, clicking, included
 * products and fitting accessories, and then the components that react when a point is filled.
 * Hooks in CatalogueServices are replaced with lambdas, so a test can feed the product names and
 * categories or see what it reports. Reactions to a point come by two routes: the shown object and
 * the driver notice are checked after a world tick, while the SnapActivated components are checked
 * directly after the point changes.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "CatalogueFixture.h"
#include "catalogue/CopyScale.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/SnapActivated.h"
#include "catalogue/SnapActivatedOffset.h"
#include "catalogue/Tuple.h"

namespace catalogue_test {
namespace {

using FurnitureProductTest = CatalogueFixture;

TEST_F(FurnitureProductTest, RegistryKeys) {
    SkarvoProduct* shelf = Spawn("SHELF_70");
    EXPECT_EQ(shelf->GetKey(), "SHELF_70");
    EXPECT_EQ(shelf->key.Value(), "Shelf 70 cm");
    // Set after the name was already read once: the next read has to give the new text, so the
    // name is looked up on reading and not kept.
    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        return key == "SHELF_70" ? std::string("Hylde 70 cm") : fallback;
    };
    EXPECT_EQ(shelf->key.Value(), "Hylde 70 cm");
    shelf->ignoreResource = true;
    // The flag wins over a key that is set; a product that never got a key gives the same answer.
    EXPECT_EQ(shelf->GetKey(), "ignore");
    auto* unnamed = world.CreateGameObject("Unnamed")->AddComponent<SkarvoProduct>();
    EXPECT_EQ(unnamed->GetKey(), "ignore");
}

TEST_F(FurnitureProductTest, EraseTakesEverythingItCarriesInOneStep) {
    AddRoom();
    int measured = 0;
    CatalogueServices::refreshMeasurer = [&measured] {
        ++measured;
    };
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.4f});
    SkarvoProduct* shelf = On(module, 1, "SHELF_70");
    SkarvoProduct* light = On(module, 30, "LED_LIGHT_70");
    world.Tick();
    module->Erase();
    EXPECT_EQ(RuntimeUndo::undoCount(), 1u);
    for (SkarvoProduct* p : {module, shelf, light})
        EXPECT_FALSE(p->gameObject()->activeSelf());
    // The wall lists the module alone, not the parts on its points, so it goes from one object to
    // none and back to one on undo.
    EXPECT_TRUE(wall->objects.empty());
    // One refresh for the whole erase, not one for each of the three products.
    EXPECT_EQ(measured, 1);
    RuntimeUndo::Undo();
    for (SkarvoProduct* p : {module, shelf, light})
        EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(At(module, 1), shelf);
    EXPECT_EQ(At(module, 30), light);
    EXPECT_EQ(wall->objects.size(), 1u);
}

TEST_F(FurnitureProductTest, ClickHandsTheProductToTheInspector) {
    AddRoom();
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.4f});
    world.Tick();
    SkarvoProduct* inspected = nullptr;
    CatalogueServices::inspectProduct = [&inspected](SkarvoProduct* p) {
        inspected = p;
    };
    Vector2 back = ScreenOf(module->transform()->TransformPoint({0, 0.17f, 0.005f}));
    Input::SetMousePosition(back);
    // Press and release follow at the same position with no move between them, so the Tick sees a
    // click and not a drag.
    Input::SetMouseButton(0, true);
    Input::SetMouseButton(0, false);
    world.Tick();
    EXPECT_EQ(inspected, module);
    EXPECT_EQ(RuntimeUndo::undoCount(), 0u);
}

TEST_F(FurnitureProductTest, IncludedProductsFollowThePointsSetting) {
    AddRoom();
    SkarvoProduct* tall = OnWall("FLOOR_MODULE_70_TALL", {0, -1.3f});
    world.Tick();
    tall->ChangeMaterial(Mat("16"), true);
    // The point that holds the module's start shelf. Its setting decides whether the shelf is
    // reported as included and with which material.
    SkarvoSnapPoint* fixed = Point(tall, 15);
    Product* shelfTemplate = Template("SHELF_70");
    using Pair = SkarvoProduct::Included;
    struct Case {
        SkarvoSnapPoint::IncludedSetting setting;
        std::vector<Pair> pairs;
    };
    const Case cases[] = {
        {SkarvoSnapPoint::IncludedSetting::ParentMaterial, {Pair::Create(shelfTemplate, Mat("16"))}},
        {SkarvoSnapPoint::IncludedSetting::OriginalMaterial, {Pair::Create(shelfTemplate, Mat("81"))}},
        {SkarvoSnapPoint::IncludedSetting::Never, {}},
        {SkarvoSnapPoint::IncludedSetting::Always, {Pair::Create(shelfTemplate, nullptr)}},
    };
    for (const Case& c : cases) {
        // The same module serves all four cases, since the setting is read when
        // GetIncludedProducts is called.
        fixed->includedSetting = c.setting;
        EXPECT_EQ(tall->GetIncludedProducts(), c.pairs) << static_cast<int>(c.setting);
    }
    EXPECT_TRUE(OnWall("FLOOR_MODULE_70", {1, -1.3f})->GetIncludedProducts().empty());  // no start products

    // Pairs work as keys: equal product and material collapse to one entry, and a null material
    // makes a different pair.
    std::unordered_set<Pair> set{Pair::Create(shelfTemplate, Mat("16")), Pair::Create(shelfTemplate, Mat("16"))};
    EXPECT_EQ(set.size(), 1u);
    EXPECT_NE(Pair::Create(shelfTemplate, Mat("16")), Pair::Create(shelfTemplate, nullptr));
}

TEST_F(FurnitureProductTest, AvailableAccessoriesOfTheCurrentSeries) {
    AddRoom();
    // Mixes entries that fit a 70 cm floor module with ones that do not, plus a key without a
    // template. The result keeps the given order, drops the category left empty and passes over
    // the unknown key without a warning.
    CatalogueServices::currentCategories = [] {
        return std::vector<CatalogueCategory>{
            {"CATEGORY_WALL_MODULES", {{"WALL_MODULE_35", {}}}},
            {"CATEGORY_SHELVES", {{"SHELF_35", {}}, {"SHELF_70", {}}, {"GLASS_SHELF_35", {}}}},
            {"CATEGORY_LEGS_PLINTHS", {{"LEG", {}}, {"PLINTH_35", {}}, {"PLINTH_70", {}}}},
            {"CATEGORY_LIGHTS", {{"LED_LIGHT_35", {}}, {"LED_LIGHT_70", {}}, {"LED_DRIVER", {}}, {"NO_SUCH_KEY", {}}}},
        };
    };
    SkarvoProduct* module = OnWall("FLOOR_MODULE_70", {0, -1.3f});
    auto snapDragged = [](SkarvoProduct* p) {
        return dynamic_cast<SkarvoDraggableSnap*>(p->draggable()) != nullptr;
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (const CatalogueCategory& c : module->GetAvailableAccessories(snapDragged)) {
        found.push_back({c.key, {}});
        for (const CatalogueProductEntry& e : c.products)
            found.back().second.push_back(e.key);
    }
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                         {"CATEGORY_SHELVES", {"SHELF_35", "SHELF_70", "GLASS_SHELF_35"}},
                         {"CATEGORY_LEGS_PLINTHS", {"LEG", "PLINTH_70"}},
                         {"CATEGORY_LIGHTS", {"LED_LIGHT_70"}}}));
    EXPECT_TRUE(warnings.empty());

    // A plinth no point lists still fits through the group that places it.
    Point(module, 50)->allowedProducts.SetValue({});
    EXPECT_TRUE(Template("PLINTH_70")->FitsOn(module));
    EXPECT_FALSE(Template("PLINTH_35")->FitsOn(module));
    EXPECT_FALSE(Template("LED_DRIVER")->FitsOn(module));
}

TEST_F(FurnitureProductTest, OccupiedPointShowsItsObject) {
    AddRoom();
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.4f});
    GameObject* glow = world.CreateGameObject("Glow", module->transform());
    // Starts switched off, so the first check shows that an empty point leaves it off.
    glow->SetActive(false);
    Point(module, 30)->activateWhenOccupied = glow;
    world.Tick();
    EXPECT_FALSE(glow->activeSelf());
    SkarvoProduct* light = On(module, 30, "LED_LIGHT_70");
    world.Tick();
    EXPECT_TRUE(glow->activeSelf());
    light->Erase();
    world.Tick();
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(FurnitureProductTest, DriverNoticeOncePerRunAfterTheRelease) {
    AddRoom();
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.4f});
    // The button goes down before the light is placed, as at the end of a drag; two ticks pass to
    // show that the notice waits for the release and not just for the next tick.
    Input::SetMouseButton(0, true);
    On(module, 30, "LED_LIGHT_70");
    world.Tick();
    world.Tick();
    EXPECT_TRUE(popups.empty());  // not while the pointer is held
    Input::SetMouseButton(0, false);
    world.Tick();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], DriverWarning::kDriverInfoFallback);
    // A second light on another module stays silent, so the notice is remembered across lights and
    // not kept by each one.
    On(OnWall("WALL_MODULE_70", {1, 0.4f}), 30, "LED_LIGHT_70");
    world.Tick();
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(FurnitureProductTest, PartsThatFollowPointsAndScales) {
    AddRoom();
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.4f});
    GameObject* rail = world.CreateGameObject("Rail", module->transform());
    auto* offset = rail->AddComponent<SnapActivatedOffset>();
    offset->inactive = {0, 0, 0};
    offset->active = {0, 0.1f, 0};
    // Either point is enough: the shelf placed further down fills point 2 while 1 stays empty, and
    // both the rail and the panel react.
    offset->points = {Ref<SnapPoint>(Point(module, 1)), Ref<SnapPoint>(Point(module, 2))};
    GameObject* panel = world.CreateGameObject("Side panel", module->transform());
    auto* shown = panel->AddComponent<SnapActivated>();
    shown->points = offset->points;
    // Created without a parent, so the mirrored scale it shows can come only from copying its
    // target.
    auto* scaled = world.CreateGameObject("Scaled")->AddComponent<CopyScale>();
    scaled->target = module->transform();
    module->transform()->SetLocalScale({-1, 1, 1});  // mirrored
    world.Tick();
    EXPECT_EQ(rail->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(scaled->transform()->localScale(), Vector3(-1, 1, 1));
    SkarvoProduct* shelf = On(module, 2, "SHELF_70");
    EXPECT_EQ(rail->transform()->localPosition(), Vector3(0, 0.1f, 0));
    // No Tick runs between placing the shelf and these checks, so the change reaches the
    // components through the point itself. That matters for the panel, which is inactive at that
    // moment.
    EXPECT_TRUE(panel->activeSelf());  // back from inactive: it still listens
    Snap(shelf)->SetPoint(nullptr);
    EXPECT_EQ(rail->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace catalogue_test
