#include <gtest/gtest.h>

#include <memory>

#include "CatalogueFixture.h"
#include "PriceListFile.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/SkarvoProductOverview.h"
#include "platform/scene/World.h"

namespace catalogue_test {
namespace {

using Lines = std::vector<std::pair<std::string, int>>;

// The bill as the price list window builds it, priced from the Danish demo price list.
class BillOfMaterialsTest : public CatalogueFixture {
protected:
    void SetUp() override {
        AddRoom();
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
    }
    std::unique_ptr<SkarvoProductOverview> Bill() {
        world.Tick();  // the products start and take their materials
        return std::make_unique<SkarvoProductOverview>(
            SkarvoProductOverview::PricedProducts(),
            [](SkarvoProduct* p) {
                return p->GetVarenr();
            },
            [this](SkarvoProduct* p) {
                return prices.Price(p->GetVarenr());
            },
            [](SkarvoProduct* p) {
                return p->GetBundleCount();
            },
            Template("LED_DRIVER"), Template("LED_FADER"));
    }
    static Lines LinesOf(const SkarvoProductOverview& bill) {
        Lines out;
        for (const auto& line : bill.products)
            out.emplace_back(line.id, line.count);
        return out;
    }
    // Every line at its list price, and the total their sum.
    void ExpectPricedFromTheList(SkarvoProductOverview& bill) {
        int sum = 0;
        for (const auto& line : bill.products) {
            SCOPED_TRACE(line.id);
            EXPECT_TRUE(prices.Has(line.id));
            EXPECT_EQ(line.singlePrice, prices.Price(line.id));
            sum += line.count * line.singlePrice;
        }
        EXPECT_EQ(bill.totalPrice, sum);
        EXPECT_EQ(bill.GetTotalPrice(), sum);
    }

    PriceListFile prices = PriceListFile::Load(1);
};

TEST_F(BillOfMaterialsTest, SevenLegsInPacksOfFourAreTwoPacks) {
    SkarvoProduct* a = OnWall("FLOOR_MODULE_70", {0.5f, -1.2f});
    SkarvoProduct* b = OnWall("FLOOR_MODULE_70", {-0.5f, -1.2f});
    for (int id : {40, 41, 42, 43})
        On(a, id, "LEG");
    for (int id : {40, 41, 42})
        On(b, id, "LEG");
    auto bill = Bill();
    EXPECT_EQ(LinesOf(*bill), (Lines{{"39812070", 2}, {"39816010", 2}}));
    EXPECT_FALSE(bill->hasDrivers());
    EXPECT_EQ(bill->products[1].references.size(), 7u);
    EXPECT_EQ(bill->totalPrice, 2 * 2195 + 2 * 395);
    ExpectPricedFromTheList(*bill);
}

TEST_F(BillOfMaterialsTest, StartProductsInTheModulesPriceAreTakenOff) {
    SkarvoProduct* tall = OnWall("FLOOR_MODULE_70_TALL", {0, -0.6f});
    world.Tick();
    SkarvoProduct* fixed = At(tall, 15);
    ASSERT_NE(fixed, nullptr);  // the module's fixed shelf, in the module's material
    EXPECT_EQ(fixed->GetKey(), "SHELF_70");
    On(tall, 1, "SHELF_70");
    SkarvoProduct* black = On(tall, 2, "SHELF_70");
    black->hMaterial = Mat("72");
    auto bill = Bill();
    // Of the two snow-white shelves one is the module's own; the black one is extra.
    EXPECT_EQ(LinesOf(*bill), (Lines{{"39812170", 1}, {"39813070", 1}, {"39723070", 1}}));
    ExpectPricedFromTheList(*bill);

    tall->ChangeMaterial(Mat("16"), true);
    bill = Bill();
    EXPECT_EQ(LinesOf(*bill), (Lines{{"31162170", 1}, {"31163070", 1}, {"39723070", 1}}));
}

TEST_F(BillOfMaterialsTest, FreeItemsComeOffOncePerLine) {
    SkarvoProduct* a = OnWall("WALL_MODULE_70", {0.5f, 0.2f});
    SkarvoProduct* b = OnWall("WALL_MODULE_70", {-0.5f, 0.2f});
    SkarvoProduct* shelf = OnWall("WALL_SHELF_70", {-1.4f, 0.6f});
    for (SkarvoProduct* carrier : {a, b, shelf})
        On(carrier, 60, "WALL_MOUNTING_KIT");
    On(a, 30, "LED_LIGHT_70");
    On(b, 30, "LED_LIGHT_70");
    On(a, 61, "CABLE_GROMMET");
    SkarvoProduct* plant = Spawn("DECOR_PLANT");  // never priced
    plant->surfaceCollider()->SetSurface(floor);
    plant->surfaceCollider()->SetPosition({0, 0});
    auto bill = Bill();
    // Lines in the order the products first appear. Three kits, one free
    // with the wall modules' line and one with the wall shelf's; the one
    // grommet is free with the LED line.
    EXPECT_EQ(
        LinesOf(*bill),
        (Lines{{"39811070", 2}, {"39813170", 1}, {"80010000", 1}, {"70007000", 2}, {"70100000", 0}, {"70200000", 0}}));
    ExpectPricedFromTheList(*bill);
}

TEST_F(BillOfMaterialsTest, LineGivesItsFreeItemsOnceEvenWhenAnEarlierLineGoes) {
    Spawn("WALL_MOUNTING_KIT");  // loose parts, first in the room
    SkarvoProduct* a = OnWall("WALL_MODULE_35", {0.5f, 0.2f});
    a->extraFreeVarenr = {"80010000", "80020000"};
    for (int i = 0; i < 3; ++i)
        Spawn("CABLE_GROMMET");
    auto bill = Bill();
    // The module's line takes the kit's line away entirely, and one grommet.
    EXPECT_EQ(LinesOf(*bill), (Lines{{"39811035", 1}, {"80020000", 2}}));
    ExpectPricedFromTheList(*bill);
}

TEST_F(BillOfMaterialsTest, RemovedAndUnpricedProductsStayOff) {
    SkarvoProduct* a = OnWall("WALL_MODULE_35", {0.5f, 0.2f});
    SkarvoProduct* shelf = On(a, 1, "SHELF_35");
    SkarvoMaterial* walnut = world.assets().Create<SkarvoMaterial>("Walnut");
    walnut->id = "WN";
    walnut->priceGroup = 2;
    SkarvoProduct* b = OnWall("WALL_MODULE_35", {-0.5f, 0.2f});
    world.Tick();
    b->ChangeMaterial(walnut, false);  // a number the price list does not know
    shelf->Erase();
    auto bill = Bill();
    EXPECT_EQ(LinesOf(*bill), (Lines{{"39811035", 1}, {"31WN1035", 1}}));
    EXPECT_EQ(bill->products[1].singlePrice, 0);
    EXPECT_EQ(bill->totalPrice, 1295);
}

TEST_F(BillOfMaterialsTest, DriverAndFaderLinesCarryTheUsersCounts) {
    SkarvoProduct* a = OnWall("WALL_MODULE_70", {0.5f, 0.2f});
    On(a, 30, "LED_LIGHT_70");

    SkarvoProductOverview::SetDriverCountOffset(2);
    SkarvoProductOverview::SetFaderCountOffset(5);
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 2);  // never more faders than drivers
    auto bill = Bill();
    ASSERT_TRUE(bill->hasDrivers());
    EXPECT_EQ(LinesOf(*bill), (Lines{{"39811070", 1}, {"70007000", 1}, {"70100000", 2}, {"70200000", 2}}));
    ASSERT_NE(SkarvoProductOverview::driverProduct(), nullptr);
    EXPECT_EQ(SkarvoProductOverview::driverProduct()->id, "70100000");
    EXPECT_EQ(SkarvoProductOverview::faderProduct()->id, "70200000");
    EXPECT_EQ(SkarvoProductOverview::driverProduct()->references.front(), Template("LED_DRIVER"));
    ExpectPricedFromTheList(*bill);
    const int withoutDrivers = 1895 + 695;
    EXPECT_EQ(bill->totalPrice, withoutDrivers + 2 * 445 + 2 * 295);

    // The price list window's plus button: the count goes straight into the line.
    SkarvoProductOverview::SetDriverCountOffset(3);
    SkarvoProductOverview::driverProduct()->count = SkarvoProductOverview::driverCountOffset();
    EXPECT_EQ(bill->GetTotalPrice(), withoutDrivers + 3 * 445 + 2 * 295);
    EXPECT_EQ(bill->products[2].count, 3);

    SkarvoProductOverview::SetDriverCountOffset(-1);
    EXPECT_EQ(SkarvoProductOverview::driverCountOffset(), 0);
    SkarvoProductOverview::SetFaderCountOffset(1);
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 0);

    // A room without lighting has no such lines whatever the counts, and
    // leaves the last lines with drivers as they were.
    SkarvoProductOverview::Line* lastDriverLine = SkarvoProductOverview::driverProduct();
    SkarvoProductOverview::SetDriverCountOffset(4);
    At(a, 30)->Erase();
    auto dark = Bill();
    EXPECT_FALSE(dark->hasDrivers());
    EXPECT_EQ(LinesOf(*dark), (Lines{{"39811070", 1}}));
    EXPECT_EQ(SkarvoProductOverview::driverProduct(), lastDriverLine);
}

TEST_F(BillOfMaterialsTest, EmptyRoomHasAnEmptyBill) {
    auto bill = Bill();
    EXPECT_TRUE(bill->products.empty());
    EXPECT_EQ(bill->totalPrice, 0);
}

}  // namespace
}  // namespace catalogue_test

namespace catalogue_test {
namespace {

// The driver line outlives the bill that made it, but not its product, nor the world.
TEST(BillOfMaterialsLifetimeTest, DriverLinesReadEmptyOnceTheirProductOrTheWorldIsGone) {
    {
        World world;
        auto* light = world.CreateGameObject("light")->AddComponent<SkarvoProduct>();
        light->gameObject()->AddComponent<DriverWarning>();
        auto* driver = world.CreateGameObject("driver")->AddComponent<SkarvoProduct>();
        SkarvoProductOverview::SetDriverCountOffset(2);
        {
            SkarvoProductOverview bill(
                {light},
                [](SkarvoProduct* p) {
                    return p == nullptr ? "" : p->gameObject()->name;
                },
                [](SkarvoProduct*) {
                    return 10;
                },
                [](SkarvoProduct*) {
                    return 1;
                },
                driver, nullptr);
            ASSERT_TRUE(bill.hasDrivers());
        }
        ASSERT_NE(SkarvoProductOverview::driverProduct(), nullptr);
        EXPECT_EQ(SkarvoProductOverview::driverProduct()->references.front(), driver);
        world.DestroyImmediate(driver->gameObject());
        EXPECT_FALSE(SkarvoProductOverview::driverProduct()->references.front());
    }
    EXPECT_EQ(SkarvoProductOverview::driverProduct(), nullptr);
    EXPECT_EQ(SkarvoProductOverview::driverCountOffset(), 0);
}

}  // namespace
}  // namespace catalogue_test
