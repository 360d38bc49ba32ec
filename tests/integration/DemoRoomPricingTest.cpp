#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DataTestSupport.h"
#include "ServiceSession.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "catalogue/SkarvoSnapPoint.h"
#include "core/ClickManager.h"
#include "core/Draggable.h"
#include "core/DraggableSnap.h"
#include "core/ProductSpawner.h"
#include "core/RuntimeUndo.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceType.h"
#include "data/server/Countries.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerDataDownloader.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"
#include "platform/window/Screen.h"
#include "support/ScriptedPointer.h"
#include "support/SkarvoPoints.h"

namespace {

using Ombrix::ServerUtilities::ServerDataDownloader;
using StandardConfigurator::ClickManager;
using StandardConfigurator::Draggable;
using StandardConfigurator::Product;
using StandardConfigurator::ProductSpawner;
using StandardConfigurator::RuntimeUndo;
using StandardConfigurator::SnapPoint;
using StandardConfigurator::Surface;

using Counts = std::map<std::string, int>;

// The shipped demo series in a room with a wall, a floor and a product menu
// down the left edge of the screen, priced from the price list the real
// service sends for the United Kingdom. Everything is placed with the
// primary pointer through the real click manager and the menu's spawners.
class DemoRoomPricingTest : public ::testing::Test {
protected:
    static constexpr int kCountry = 2;

    DemoRoomPricingTest() : world(SKARVO_SOURCE_DIR "/content") {}

    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        RuntimeUndo::ClearHistory();
        SkarvoProductOverview::SetDriverCountOffset(1);
        SkarvoProductOverview::SetFaderCountOffset(1);
    }
    void TearDown() override {
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
        RuntimeUndo::ClearHistory();
    }

    // The start-up chain of the app: the countries (which pick the dealer
    // of the price list's country), the dealer, then the price list.
    void DownloadPrices() {
        pricelist = world.assets().Create<Pricelist>("pricelist");
        pricelist->countryId = kCountry;
        auto* dealer = world.assets().Create<Dealer>("dealer");
        auto* countries = world.assets().Create<Countries>("countries");
        countries->pricelist = pricelist;
        countries->dealer = dealer;
        GameObject* go = world.CreateGameObject("Downloads");
        go->SetActive(false);
        auto* downloader = go->AddComponent<ServerDataDownloader>();
        downloader->serverDataObjects = {countries, dealer, pricelist};
        bool succeeded = false;
        std::string error;
        downloader->onSuccess.AddListener([&] { succeeded = true; });
        downloader->onError.AddListener([&](std::string e) { error = e; });
        go->SetActive(true);
        ASSERT_TRUE(ServiceSession::Pump(world, [&] { return succeeded || !error.empty(); }));
        ASSERT_TRUE(succeeded) << error;
        ASSERT_EQ(dealer->data.countryID, kCountry);
        EXPECT_TRUE(CatalogueServices::IsMaterialExcluded("MATERIAL_BORDEAUX"));  // the dealer's exclusions are live
    }

    // ---- the room
    void AddRoom() {
        Screen::Set(1280, 720, 160);
        GameObject* cam = world.CreateGameObject("Main Camera");
        camera = cam->AddComponent<Camera>();
        camera->isMain = true;
        world.CreateGameObject("Click Manager")->AddComponent<ClickManager>();
        // Faces the camera, so its x axis runs along world -x; its bottom edge is the floor line.
        wall = RoomSurface("surfaces/wall.json", {4, 2.6f}, {0, 0, 5}, {0, 180, 0});
        RoomSurface("surfaces/floor.json", {4, 3}, {0, -1.3f, 3.5f}, {-90, 180, 0});
    }
    Surface* RoomSurface(const std::string& type, Vector2 size, Vector3 position, Vector3 euler) {
        GameObject* go = world.CreateGameObject(type);
        go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
        auto* s = go->AddComponent<Surface>();
        s->size = size;
        s->surfaceType = world.assets().LoadAs<StandardConfigurator::SurfaceType>(type);
        return s;
    }

    // One tile per product key, 120 x 80 pixels, stacked from the top left.
    void AddMenu(const std::vector<std::string>& keys) {
        GameObject* root = world.CreateGameObject("UI Root");
        root->AddComponent<UIRoot>();
        world.CreateGameObject("UI Camera", root->transform())->AddComponent<UICamera>();
        for (size_t i = 0; i < keys.size(); ++i) {
            SkarvoProduct* templ = CatalogueServices::FindProduct(keys[i]);
            ASSERT_NE(templ, nullptr) << keys[i];
            GameObject* tile = world.CreateGameObject("Tile " + keys[i], root->transform());
            tile->transform()->SetPosition({0, 620.0f - 90 * static_cast<float>(i + 1), 0});
            auto* w = tile->AddComponent<UIWidget>();
            w->pivot = UIWidget::Pivot::BottomLeft;
            w->SetDimensions(120, 80);
            w->raycastTarget = true;
            tile->AddComponent<ProductSpawner>()->draggable = templ->gameObject()->GetComponent<Draggable>();
            tiles[keys[i]] = {60, 620.0f - 90 * static_cast<float>(i + 1) + 40};
        }
        world.Tick();
    }

    // ---- the pointer, one frame per call; the widget kit's last event position follows it
    Vector2 ScreenOf(Vector3 p) const {
        Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    Vector2 ScreenOfWall(Vector2 local) const { return ScreenOf(wall->LocalToWorld(local)); }
    Vector2 ScreenOfPoint(Product* carrier, int id) { return ScreenOf(Point(carrier, id)->transform()->position()); }
    void Down(Vector2 at) { _pointer.Down(at); }
    void MoveTo(Vector2 at, int steps = 6) { _pointer.MoveTo(at, steps); }
    void Up() { _pointer.Up(); }
    void Drag(Vector2 from, Vector2 to) { _pointer.Drag(from, to, 6); }
    // Out of the menu tile of `key` and dropped at `to`: the new product of that key.
    SkarvoProduct* FromMenu(const std::string& key, Vector2 to) {
        const size_t before = Product::all.size();
        Drag(tiles.at(key), to);
        world.Tick();  // a refused new product goes at the end of the frame
        for (size_t i = before; i < Product::all.size(); ++i) {
            auto* p = dynamic_cast<SkarvoProduct*>(Product::all[i]);
            if (p && p->GetKey() == key && p->gameObject()->activeInHierarchy()) return p;
        }
        ADD_FAILURE() << key << " was not placed";
        return nullptr;
    }

    SkarvoSnapPoint* Point(Product* carrier, int id) { return PointWithId(carrier, id); }
    SkarvoProduct* At(Product* carrier, int id) { return ProductOnPoint(carrier, id); }
    // An accessory dragged out of the menu onto a point of `carrier`.
    SkarvoProduct* OntoPoint(const std::string& key, SkarvoProduct* carrier, int id) {
        SkarvoProduct* p = FromMenu(key, ScreenOfPoint(carrier, id));
        EXPECT_EQ(At(carrier, id), p) << key << " on " << id;
        return p;
    }

    // ---- the bill, as the price list window builds it
    std::unique_ptr<SkarvoProductOverview> Bill() {
        world.Tick();
        return SkarvoProductOverview::OfRoom([this](SkarvoProduct* p) { return pricelist->GetPrice(p->GetVarenr()); });
    }
    static Counts CountsOf(const SkarvoProductOverview& bill) {
        Counts out;
        for (const auto& line : bill.products)
            out[line.id] += line.count;
        return out;
    }
    // Every line has a row in the downloaded list and its price, which is the
    // service's seeded price; the total is the sum of the lines.
    void ExpectFullyPriced(SkarvoProductOverview& bill) {
        std::map<std::string, int> seeded;
        std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/" + std::to_string(kCountry) + ".json");
        const nlohmann::json seededList = nlohmann::json::parse(in);
        for (const auto& item : seededList["items"])
            seeded[item["number"].get<std::string>()] = item["price"].get<int>();
        int sum = 0;
        for (const auto& line : bill.products) {
            SCOPED_TRACE(line.id);
            EXPECT_NE(pricelist->GetPriceProduct(line.id), nullptr);
            ASSERT_TRUE(seeded.count(line.id));
            EXPECT_GT(line.singlePrice, 0);
            EXPECT_EQ(line.singlePrice, seeded[line.id]);
            sum += line.count * line.singlePrice;
        }
        EXPECT_EQ(bill.totalPrice, sum);
        EXPECT_EQ(bill.GetTotalPrice(), sum);
        EXPECT_FALSE(log.Contains(Log::Level::Warning, "No price found"));
    }

    ServiceSession service;
    World world;
    LogCapture log;
    Pricelist* pricelist = nullptr;
    Camera* camera = nullptr;
    Surface* wall = nullptr;
    std::map<std::string, Vector2> tiles;
    ScriptedPointer _pointer{world};
};

TEST_F(DemoRoomPricingTest, RoomBuiltByDraggingIsPricedLineByLine) {
    DownloadPrices();
    AddRoom();
    AddMenu({"FLOOR_MODULE_70", "WALL_MODULE_70", "SHELF_70", "DOOR_35", "LEG", "LED_LIGHT_70"});

    // A floor module dropped a little above the floor stands on its plinth.
    SkarvoProduct* floorModule = FromMenu("FLOOR_MODULE_70", ScreenOfWall({0.5f, -0.9f}));
    ASSERT_NE(floorModule, nullptr);
    ASSERT_NE(At(floorModule, 50), nullptr);
    EXPECT_EQ(At(floorModule, 50)->GetKey(), "PLINTH_70");
    EXPECT_NEAR(floorModule->surfaceCollider()->rect().yMin(), -1.3f + 0.1f, 1e-4);

    // Two wall modules; the first is dropped anywhere, then dragged by its back panel into place.
    SkarvoProduct* left = FromMenu("WALL_MODULE_70", ScreenOfWall({-0.9f, 0.8f}));
    ASSERT_NE(left, nullptr);
    const Vector2 dropped = left->surfaceCollider()->localPos();
    Drag(ScreenOf(left->transform()->TransformPoint({0, 0.175f, 0.01f})),
         ScreenOf(wall->LocalToWorld(Vector2{0.5f, 0.3f} + Vector2{0, 0.175f})));
    const Vector2 moved = left->surfaceCollider()->localPos();
    EXPECT_NEAR(moved.x - dropped.x, 1.4f, 0.02f);
    EXPECT_NEAR(moved.y - dropped.y, -0.5f, 0.02f);
    SkarvoProduct* right = FromMenu("WALL_MODULE_70", ScreenOfWall({-0.5f, 0.3f}));
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(left->surfaceCollider()->CollidesWithAnything());
    EXPECT_FALSE(right->surfaceCollider()->CollidesWithAnything());

    // A shelf inside the floor module, and a door in front of it and of a wall module.
    OntoPoint("SHELF_70", floorModule, 2);
    OntoPoint("DOOR_35", floorModule, 11);
    OntoPoint("DOOR_35", right, 11);
    // Five legs, which come in packs of four.
    for (int id : {40, 41, 42, 43})
        OntoPoint("LEG", right, id);
    OntoPoint("LEG", left, 40);
    // A light under the top of the left wall module, which brings the driver and fader lines.
    OntoPoint("LED_LIGHT_70", left, 30);
    EXPECT_EQ(RuntimeUndo::undoCount(), 13u);  // every placement and the move its own step

    auto bill = Bill();
    ASSERT_TRUE(bill->hasDrivers());
    EXPECT_EQ(CountsOf(*bill), (Counts{{"39812070", 1},
                                       {"39816170", 1},
                                       {"39811070", 2},
                                       {"39813070", 1},
                                       {"39814035", 2},
                                       {"39816010", 2},
                                       {"70007000", 1},
                                       {"70100000", 1},
                                       {"70200000", 1}}));
    EXPECT_EQ(bill->products.size(), 9u);  // one line per item number
    ExpectFullyPriced(*bill);
    const int lit = bill->totalPrice;

    // Taking the light back removes it and, with no light left, the driver and fader lines.
    RuntimeUndo::Undo();
    EXPECT_EQ(At(left, 30), nullptr);
    auto dark = Bill();
    EXPECT_FALSE(dark->hasDrivers());
    EXPECT_EQ(dark->products.size(), 6u);
    ExpectFullyPriced(*dark);
    EXPECT_EQ(lit - dark->totalPrice,
              pricelist->GetPrice("70007000") + pricelist->GetPrice("70100000") + pricelist->GetPrice("70200000"));

    // The cabinets in smoked oak (price group 2): their parts follow, the
    // metal legs, which come in no oak, stay as they are; all still priced.
    for (SkarvoProduct* module : {floorModule, left, right})
        module->ChangeMaterial(CatalogueServices::FindMaterial("16"), true);
    auto oak = Bill();
    EXPECT_EQ(
        CountsOf(*oak),
        (Counts{{"31162070", 1}, {"31166170", 1}, {"31161070", 2}, {"31163070", 1}, {"31164035", 2}, {"39816010", 2}}));
    ExpectFullyPriced(*oak);
    EXPECT_GT(oak->totalPrice, dark->totalPrice);
}

}  // namespace
