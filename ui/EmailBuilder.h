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
    // Stands for the stored scene's id in the room link: the id exists only
    // once the service has saved the scene, and the service fills it in.
    static constexpr const char* kSceneIdMark = "{{sceneID}}";

    // Every "#" of `valuta` replaced by the price; without one, the price followed by `valuta`.
    static std::string FormatPrice(int32_t price, const std::string& valuta);
    // With the pattern of the current display texts.
    static std::string FormatPrice(int32_t price);

    // The bill of the room as the price list window and the mail show it:
    // item numbers, price-list prices, bundle counts, the LED driver and fader.
    static std::unique_ptr<SkarvoProductOverview> BuildBill(const Pricelist* pricelist, SkarvoProduct* driver,
                                                            SkarvoProduct* fader);

    // The mail's HTML: opening text, the dealer's pre-text, the priced table,
    // the link to the stored room, the dealer's post-text and logo, closing
    // text. The opening and closing texts and the dealer's snippets are HTML
    // and go in as written; names from the price list are written as text.
    static std::string GenerateBody(const Pricelist* pricelist, SkarvoProduct* driver, SkarvoProduct* fader);
    static std::string GenerateBody(const Pricelist* pricelist, SkarvoProductOverview& bill);

    // The page that opens a stored room: the setting roomLinkBase, else the
    // service's own page. Empty when the setting is empty (no room or model link).
    static std::string RoomLinkBase();
    // That page with the scene id as its "id" query parameter.
    static std::string RoomLink(const std::string& base, const std::string& sceneId);
    // The service's address of the stored scene's furniture as a glTF binary.
    static std::string ModelLink(const std::string& sceneId);

    // "<", ">", "&" and quotes as entities.
    static std::string EscapeHtml(const std::string& text);
};
