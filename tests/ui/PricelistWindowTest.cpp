#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MenusFixture.h"
#include "app/RoomDump.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "platform/scene/GameObject.h"
#include "ui/GenericPopup.h"
#include "ui/PricelistWindow.h"

namespace {

class PricelistWindowTest : public MenusFixture {};

// Asking for the room (a test's dump, a bug report) while the price list shows
// leaves the window's LED lines in charge: plus and minus still reach its bill.
TEST_F(PricelistWindowTest, RoomDumpWhileOpenKeepsTheDriverRowsCounting) {
    ASSERT_TRUE(Build());
    SkarvoProduct* light = CatalogueServices::FindProduct("LED_LIGHT_70");
    ASSERT_NE(light, nullptr);
    world.Instantiate(light->gameObject())->GetComponent<SkarvoProduct>()->sourcePrefab = light;
    Run(0.5f);
    if (GenericPopup* popup = GenericPopup::instance(); popup && popup->visible()) Click("Popup/Card/Ok");
    Click("RoomButtons/PriceListButton");
    PricelistWindow* window = PricelistWindow::instance();
    ASSERT_TRUE(window && window->open());
    ASSERT_TRUE(window->overview()->hasDrivers());

    window->AddDriver();
    const Json dump = RoomDump::Build(world);
    window->AddDriver();
    window->AddFader();
    SkarvoProductOverview* bill = window->overview();
    bill->GetTotalPrice();
    const size_t n = bill->products.size();
    EXPECT_EQ(bill->products[n - 2].count, 2);
    EXPECT_EQ(bill->products[n - 1].count, 1);
    EXPECT_EQ(dump["bill"][n - 2]["count"], 1);
}

}  // namespace
