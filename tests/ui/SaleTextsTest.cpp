/*
 * Checks the texts that leave the app with a sale: prices, the basket line, mail addresses,
 * failure messages, the room link and the mail body. The plain tests feed fixed input straight to
 * the functions. MailBodyTest sets up a text container, a price list and a bill that share item
 * numbers, and lets EmailBuilder join them into one HTML body. DVar's container and the
 * application settings are shared by the whole process, so the mail tests have to take out what
 * they put there.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/SkarvoProductOverview.h"
#include "data/server/MagentoProducts.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerConfig.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "ui/EmailBuilder.h"
#include "ui/EmailInterface.h"

namespace {

// A # gives way to the plain number, without thousands separators, and it does so at both places
// in "# (#)". A pattern without # is put after the number: " kr" gives "1234567 kr", and an empty
// pattern leaves 99 bare.
TEST(SaleTextsTest, PriceFormatFollowsThePattern) {
    const struct {
        int price;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {12950, "#,-", "12950,-"},      {1000, "#,-", "1000,-"}, {-25, "#,-", "-25,-"}, {0, "£#", "£0"},
        {1234567, " kr", "1234567 kr"}, {7, "# (#)", "7 (7)"},   {99, "", "99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailBuilder::FormatPrice(c.price, c.pattern), c.shown) << c.pattern;
}

TEST(SaleTextsTest, HtmlTextIsEscaped) {
    EXPECT_EQ(EmailBuilder::EscapeHtml("Shelf <b>&</b> \"door\" 'x'"),
              "Shelf &lt;b&gt;&amp;&lt;/b&gt; &quot;door&quot; &#39;x&#39;");
}

TEST(SaleTextsTest, BasketLeavesOutEmptyLinesAndKeepsSigns) {
    SkarvoProductOverview::SetDriverCountOffset(0);
    SkarvoProductOverview::SetFaderCountOffset(0);
    MagentoProducts basket;
    EXPECT_EQ(basket.SerializeToCSV(), "");
    // Z0 has count 0 and drops out together with its code, while N1 keeps its -1. The rest stay in
    // order as code,count pairs on one comma-separated line.
    basket.products = {{"A1", 2}, {"Z0", 0}, {"B7", 1}, {"N1", -1}};
    EXPECT_EQ(basket.SerializeToCSV(), "A1,2,B7,1,N1,-1");
}

TEST(SaleTextsTest, AddressRule) {
    for (const char* good :
         {"customer@example.com", "a.b-c+d@shop.example.dk", "\"quoted name\"@example.com", "kunde@b\xc3\xa6k.dk"})
        EXPECT_TRUE(EmailInterface::ValidateEmail(good)) << good;
    // Capitals are refused on both sides of the @, since lower-casing is NormalizeAddress's job. A
    // line break is refused because it could start another mail header, as the Bcc case shows. In
    // the last address the byte C3 opens a two-byte UTF-8 character, which ( cannot continue.
    for (const char* bad :
         {"", "Customer@example.com", "customer@Example.com", "customer@example", "customer example@example.com",
          "customer@example.com\r\nBcc: other@example.com", "\"a\r\n b\"@example.com", "customer@example.com\n",
          "@example.com", "customer@", "kunde@b\xc3(k.dk"})
        EXPECT_FALSE(EmailInterface::ValidateEmail(bad)) << bad;
}

// What a phone keyboard or a paste leaves around an address is taken off
// before the rule is applied; what the rule refuses stays refused.
TEST(SaleTextsTest, AddressIsTrimmedAndLowerCasedBeforeTheRule) {
    const struct {
        const char* typed;
        const char* sent;
        bool valid;
    } cases[] = {
        {"Anna.Berg@Example.com", "anna.berg@example.com", true},
        {"  KUNDE@SHOP.EXAMPLE.DK\n", "kunde@shop.example.dk", true},
        {"\tkunde@b\xc3\xa6k.dk ", "kunde@b\xc3\xa6k.dk", true},
        {"Anna Berg@Example.com", "anna berg@example.com", false},
        {"Anna@Example.com\r\nBcc: Other@Example.com", "anna@example.com\r\nbcc: other@example.com", false},
        {"   ", "", false},
    };
    for (const auto& c : cases) {
        const std::string sent = EmailInterface::NormalizeAddress(c.typed);
        EXPECT_EQ(sent, c.sent) << c.typed;
        // The rule is given the normalised text, not the typed one. Trimming touches just the
        // ends, so the space in "anna berg" and the line break before "bcc:" are still there to be
        // refused, and three spaces become an empty address.
        EXPECT_EQ(EmailInterface::ValidateEmail(sent), c.valid) << c.typed;
    }
}

// A failed save-and-send is told apart by what came back: nothing, an HTTP
// error, an answer without the envelope, or one of the service's refusals.
TEST(SaleTextsTest, MailFailureIsToldByWhatCameBack) {
    using Failure = EmailInterface::Failure;
    // Status 0 stands for no HTTP answer, whatever the error text. With status 200 the body
    // decides: one that is not the JSON envelope counts as ServiceDown, and the last two refusal
    // texts share the kind Refused.
    const struct {
        long status;
        const char* body;
        const char* error;
        Failure failure;
    } cases[] = {
        {0, "", "Failed to connect to 127.0.0.1 port 8470: Connection refused", Failure::NoConnection},
        {0, "", "Timeout was reached", Failure::NoConnection},
        {503, "Server busy", "", Failure::ServiceDown},
        {200, "<html>proxy error</html>", "", Failure::ServiceDown},
        {200, R"({"success": false, "status": "Invalid e-mail address"})", "", Failure::InvalidAddress},
        {200, R"({"success": false, "status": "Too many requests, try again later"})", "", Failure::TooManyRequests},
        {200, R"({"success": false, "status": "Mail could not be sent"})", "", Failure::Refused},
        {200, R"({"success": false, "status": "Storage failure"})", "", Failure::Refused},
    };
    for (const auto& c : cases) {
        HttpRequest request(HttpRequest::Method::Post, "http://127.0.0.1/app/SaveAndSandScene.aspx", HttpForm(), {});
        request.Finish(c.status, c.body, c.error);
        EXPECT_EQ(EmailInterface::FailureOf(request), c.failure) << c.body << c.error;
    }
    // Each says something of its own.
    EXPECT_NE(EmailInterface::FailureMessage(Failure::NoConnection),
              EmailInterface::FailureMessage(Failure::InvalidAddress));
    EXPECT_NE(EmailInterface::FailureMessage(Failure::ServiceDown), EmailInterface::FailureMessage(Failure::Refused));
}

// The separator depends on the base: ? when it has no query, & after an existing one, nothing when
// it already ends in ?. An empty base gives an empty link, not a bare id.
TEST(SaleTextsTest, RoomLinkKeepsThePagesOwnQuery) {
    const struct {
        const char* base;
        const char* link;
    } cases[] = {
        {"http://127.0.0.1:8470/", "http://127.0.0.1:8470/?id=ab12"},
        {"https://dealer.example/configure?lang=da", "https://dealer.example/configure?lang=da&id=ab12"},
        {"https://dealer.example/configure?", "https://dealer.example/configure?id=ab12"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailBuilder::RoomLink(c.base, "ab12"), c.link) << c.base;
}

// The body of the mail: the maker's texts as the HTML they are, names from
// the price list as text, the total under the prices and the room's link.
class MailBodyTest : public ::testing::Test {
protected:
    MailBodyTest() : world(SKARVO_SOURCE_DIR "/content") {
        auto* texts = world.assets().Create<DVarContainer>("texts");
        texts->data.variables = {
            {"EMAIL_PRE_TABLE", "<p>Your room</p>"}, {"EMAIL_POST_TABLE", "<p>Prices include VAT.</p>"},
            {"EMAIL_TOTAL_PRICE", "Total price"},    {"EMAIL_ROOM_LINK", "Open the room"},
            {"EMAIL_MODEL_LINK", "The model"},       {"VALUTA", "\u00a3#"}};
        // The variables were replaced directly, so the container has to rebuild its cache before a
        // text is looked up.
        texts->data.Recache();
        DVar::SetContainer(texts);
        pricelist = world.assets().Create<Pricelist>("prices");
        // The item number joins a price list entry to a bill row. The second item alone has an
        // extra code, so the mail is tested with and without one.
        pricelist->data.item = {{"Shelf <b>&</b>", 1, 2, "10000001", 15, ""},
                                {"Cabinet \"Oak\"", 2, 2, "10000002", 500, "SAP-7"}};
        // No placed products are passed, so the callbacks have nothing to answer for. The rows are
        // set by hand instead: 2 x 15 = 30 and 1 x 500, together 530.
        bill = std::make_unique<SkarvoProductOverview>(
            std::vector<SkarvoProduct*>{}, [](SkarvoProduct*) { return std::string(); },
            [](SkarvoProduct*) { return 0; }, [](SkarvoProduct*) { return 1; }, nullptr, nullptr);
        bill->products = {{"10000001", 2, 15, {}}, {"10000002", 1, 500, {}}};
        Settings::App().Set("roomLinkBase", "https://dealer.example/configure?lang=en");
    }
    // This body runs before the members are destroyed, so DVar lets go of the container while the
    // world that holds it still exists.
    ~MailBodyTest() override {
        Settings::App().Remove("roomLinkBase");
        DVar::SetContainer(nullptr);
    }

    // Declared first and so destroyed last, after the bill. pricelist points into this world's
    // asset store and is not deleted by the fixture.
    World world;
    Pricelist* pricelist = nullptr;
    std::unique_ptr<SkarvoProductOverview> bill;
};

TEST_F(MailBodyTest, MakersTextsAreHtmlNamesAreTextAndTheTotalSitsUnderThePrices) {
    const std::string body = EmailBuilder::GenerateBody(pricelist, *bill);
    EXPECT_EQ(body.rfind("<p>Your room</p><table", 0), 0u) << body;
    EXPECT_NE(body.find("<tr><td width=\"50\">2</td><td width=\"300\">Shelf &lt;b&gt;&amp;&lt;/b&gt;</td>"
                        "<td width=\"180\"><div align=\"right\">10000001</div></td>"
                        "<td width=\"120\"><div align=\"right\">\u00a330</div></td></tr>"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<td width=\"300\">Cabinet &quot;Oak&quot;</td><td width=\"180\"><div "
                        "align=\"right\">10000002 / SAP-7</div></td>"),
              std::string::npos)
        << body;
    // Four cells like every other row, the sum in the last one.
    EXPECT_NE(body.find("<tr><td width=\"50\"></td><td width=\"300\">Total price</td><td width=\"180\"></td>"
                        "<td width=\"120\"><div align=\"right\">\u00a3530</div></td></tr></table>"),
              std::string::npos)
        << body;
    // The service puts the stored scene's id in place of the mark.
    EXPECT_NE(
        body.find("</table><p><a href=\"https://dealer.example/configure?lang=en&amp;id={{sceneID}}\">Open the "
                  "room</a></p><p><a href=\"" +
                  Ombrix::ServerUtilities::ServerConfig::BaseAddress() + "/models/{{sceneID}}.glb\">The model</a></p>"),
        std::string::npos)
        << body;
    const std::string end = "<p>Prices include VAT.</p>";
    EXPECT_EQ(body.compare(body.size() - end.size(), end.size(), end), 0) << body;
    EXPECT_EQ(body.find("&lt;p&gt;"), std::string::npos) << body;
}

TEST_F(MailBodyTest, RoomLinkDefaultsToTheServicesPageAndAnEmptySettingLeavesItOut) {
    // A removed setting and an empty one differ: without roomLinkBase the base comes from
    // serviceBaseAddress, while an empty string turns the links off.
    Settings::App().Remove("roomLinkBase");
    Settings::App().Set("serviceBaseAddress", "http://127.0.0.1:8470/");
    EXPECT_EQ(EmailBuilder::RoomLinkBase(), "http://127.0.0.1:8470/");
    EXPECT_NE(EmailBuilder::GenerateBody(pricelist, *bill).find("<a href=\"http://127.0.0.1:8470/?id={{sceneID}}\">"),
              std::string::npos);
    Settings::App().Remove("serviceBaseAddress");
    Settings::App().Set("roomLinkBase", "");
    // Looking for the bare opening of a link covers the model link too: neither is written when
    // the base is empty.
    EXPECT_EQ(EmailBuilder::GenerateBody(pricelist, *bill).find("<a "), std::string::npos);
}

}  // namespace
