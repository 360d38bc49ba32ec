#pragma once
#include <cstdint>
#include <memory>
#include <string>

class Pricelist;
class SkarvoProduct;
class SkarvoProductOverview;

// The priced bill as mail text, and the one price format of the interface.
class EmailBuilder {
public:
    static constexpr const char* kValutaKey = "VALUTA";
    static constexpr const char* kValutaFallback = "#,-";

    // Every "#" of `valuta` replaced by the price; without one, the price followed by `valuta`.
    static std::string FormatPrice(int32_t price, const std::string& valuta);
    // With the pattern of the current display texts.
    static std::string FormatPrice(int32_t price);

    // The bill of the room as the price list window and the mail show it:
    // item numbers, price-list prices, bundle counts, the LED driver and fader.
    static std::unique_ptr<SkarvoProductOverview> BuildBill(const Pricelist* pricelist, SkarvoProduct* driver,
                                                            SkarvoProduct* fader);

    // The mail's HTML: opening text, the dealer's pre-text, the priced table,
    // the dealer's post-text and logo, closing text. Names and display texts
    // are written as HTML text; the dealer's snippets go in as the dealer wrote them.
    static std::string GenerateBody(const Pricelist* pricelist, SkarvoProduct* driver, SkarvoProduct* fader);
    static std::string GenerateBody(const Pricelist* pricelist, SkarvoProductOverview& bill);

    // "<", ">", "&" and quotes as entities.
    static std::string EscapeHtml(const std::string& text);
};
