#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "data/server/Dealer.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/system/Browser.h"
#include "platform/ui/UILabel.h"
#include "ui/GenericPopup.h"
#include "ui/PricelistWindow.h"
#include "ui/ProductInspector.h"

namespace {

class ShopHandOffTest : public MenusFixture {
protected:
    // The opener set in the test holds a reference to a local vector, so it must be gone once the
    // test body has ended.
    void TearDown() override { Browser::SetOpener(nullptr); }
};

// A dealer with a shop address and a submission address: the basket is
// posted as the one field "products"; the shop's own address opens in the
// browser only once the shop has taken it. A shop that refuses it or cannot
// be reached is said on screen, with a button that posts it again.
TEST_F(ShopHandOffTest, BasketIsPostedAndTheShopOpensOnlyWhenTaken) {
    struct Case {
        HttpResponse answer;
        bool opens;
    };
    const Case cases[] = {
        {HttpResponse::Ok(R"({"success": true, "status": "OK"})"), true},
        {HttpResponse::Ok(R"({"success": false, "status": "Basket refused"})"), false},
        {HttpResponse::Failure("Failed to connect to shop.example port 443: Connection refused"), false},
        {HttpResponse::Status(502), false},
    };
    ASSERT_TRUE(Build());
    ASSERT_NE(PlaceAndInspectFloorModule(), nullptr);
    inspector->Close();
    Run(0.5f);
    Dealer* dealer = Dealer::loaded();
    ASSERT_NE(dealer, nullptr);
    dealer->data.magentoUrl = "https://shop.example/skarvo";
    dealer->data.magentoPost = "https://shop.example/skarvo/basket";
    std::vector<std::string> opened;
    Browser::SetOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    HttpResponse answer;
    service.On("/skarvo/basket", [&answer](const HttpRequest&) { return answer; });
    Click("RoomButtons/PriceListButton");
    PricelistWindow* window = PricelistWindow::instance();
    ASSERT_TRUE(window && window->open());
    const std::string csv = window->magentoProducts.SerializeToCSV();
    ASSERT_FALSE(csv.empty());
    GenericPopup* popup = GenericPopup::instance();
    ASSERT_NE(popup, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.body + c.answer.error + std::to_string(c.answer.status));
        opened.clear();
        answer = c.answer;
        const size_t before = service.received().size();
        Click("PricelistWindow/Card/Footer/ShopButtons/Shop");
        ASSERT_TRUE(TickUntil(world, [&] { return service.received().size() > before; }));
        Run(0.2f);
        const size_t n = service.received().size() - 1;
        EXPECT_EQ(service.received()[n].url, dealer->data.magentoPost);
        EXPECT_TRUE(service.received()[n].post);
        EXPECT_EQ(service.FieldNames(n), std::vector<std::string>{"products"});
        EXPECT_EQ(service.Field(n, "products"), csv);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{dealer->data.magentoUrl} : std::vector<std::string>{});
        EXPECT_EQ(popup->visible(), !c.opens);
        if (c.opens) continue;
        EXPECT_EQ(popup->title->text(), "The basket was not sent");
        EXPECT_NE(popup->text->text().find("try again"), std::string::npos) << popup->text->text();
        // Trying again sends the same basket; the shop takes it this time.
        answer = cases[0].answer;
        Click("Popup/Card/Ok");
        ASSERT_TRUE(TickUntil(world, [&] { return service.received().size() > n + 1; }));
        Run(0.2f);
        EXPECT_EQ(service.Field(n + 1, "products"), csv);
        EXPECT_EQ(opened, std::vector<std::string>{dealer->data.magentoUrl});
        EXPECT_FALSE(popup->visible());
    }
}

}  // namespace
