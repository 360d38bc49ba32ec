/*
 * Checks the rules for the texts that leave the program with a sale: prices and escaped text for
 * mails, the basket as comma-separated values, and which customer addresses are accepted. Nothing
 * here needs a scene or a running interface.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/SkarvoProductOverview.h"
#include "data/server/MagentoProducts.h"
#include "ui/EmailBuilder.h"
#include "ui/EmailInterface.h"

namespace {

TEST(SaleTextsTest, PriceFormatFollowsThePattern) {
    // Each # is replaced by the price, so "# (#)" gives "7 (7)". A pattern without one is put
    // after the number, which makes an empty pattern the bare price.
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
    // These offsets are static and outlive a test, so they are zeroed before an empty basket is
    // expected to give an empty text.
    SkarvoProductOverview::SetDriverCountOffset(0);
    SkarvoProductOverview::SetFaderCountOffset(0);
    MagentoProducts basket;
    EXPECT_EQ(basket.SerializeToCSV(), "");
    basket.products = {{"A1", 2}, {"Z0", 0}, {"B7", 1}, {"N1", -1}};
    EXPECT_EQ(basket.SerializeToCSV(), "A1,2,B7,1,N1,-1");
}

TEST(SaleTextsTest, AddressRule) {
    for (const char* good :
         {"customer@example.com", "a.b-c+d@shop.example.dk", "\"quoted name\"@example.com", "kunde@b\xc3\xa6k.dk"})
        EXPECT_TRUE(EmailInterface::ValidateEmail(good)) << good;
    // A line break is refused even inside quotes or at the very end, because it would start a new
    // mail header.
    for (const char* bad :
         {"", "Customer@example.com", "customer@Example.com", "customer@example", "customer example@example.com",
          "customer@example.com\r\nBcc: other@example.com", "\"a\r\n b\"@example.com", "customer@example.com\n",
          "@example.com", "customer@", "kunde@b\xc3(k.dk"})
        EXPECT_FALSE(EmailInterface::ValidateEmail(bad)) << bad;
}

}  // namespace
