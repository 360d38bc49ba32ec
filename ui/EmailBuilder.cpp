/*
 * Builds the mail's HTML by appending pieces to one string: the bill from SkarvoProductOverview,
 * names and item codes from the price list, the display texts, and the loaded dealer's additions.
 * Escaping is done where a value is inserted and not in the table helpers, so code that adds a
 * cell has to decide whether its content is text or HTML. The links are written before the scene
 * has an id, with kSceneIdMark in its place.
 */
#include "ui/EmailBuilder.h"

#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerConfig.h"
#include "data/text/DVar.h"
#include "platform/system/Settings.h"

namespace {
// Writes the text unescaped, because some cells hold the markup made by Right. Plain text has to
// pass through EscapeHtml first.
void Cell(std::string& out, int width, const std::string& text) {
    out += "<td width=\"";
    out += std::to_string(width);
    out += "\">";
    out += text;
    out += "</td>";
}
std::string Right(const std::string& text) {
    return "<div align=\"right\">" + text + "</div>";
}
}  // namespace

std::string EmailBuilder::FormatPrice(int32_t price, const std::string& valuta) {
    const std::string number = std::to_string(price);
    // 1250 with "#,-" gives "1250,-". A pattern without "#" is treated as a suffix, so "kr" gives
    // "1250kr".
    if (valuta.find('#') == std::string::npos) return number + valuta;
    std::string out;
    out.reserve(valuta.size() + number.size() * 2);
    for (char c : valuta)
        if (c == '#')
            out += number;
        else
            out += c;
    return out;
}

std::string EmailBuilder::FormatPrice(int32_t price) {
    return FormatPrice(price, DVar::GetString(kValutaKey, kValutaFallback));
}

// Without a price list each product is priced 0, so the bill can still be built and its items
// counted.
std::unique_ptr<SkarvoProductOverview> EmailBuilder::BuildBill(const Pricelist* pricelist, SkarvoProduct* driver,
                                                               SkarvoProduct* fader) {
    return SkarvoProductOverview::OfRoom(
        [pricelist](SkarvoProduct* p) { return pricelist ? pricelist->GetPrice(p->GetVarenr()) : 0; }, driver, fader);
}

std::string EmailBuilder::RoomLinkBase() {
    return Settings::App().GetString("roomLinkBase", Ombrix::ServerUtilities::ServerConfig::BaseAddress() + "/");
}

std::string EmailBuilder::RoomLink(const std::string& base, const std::string& sceneId) {
    // An empty base stays empty instead of becoming a bare query, which is how GenerateBody knows
    // to leave the links out.
    if (base.empty()) return "";
    std::string link = base;
    // The page's own query (a dealer's page may have one) is kept.
    if (link.find('?') == std::string::npos)
        link += '?';
    else if (link.back() != '?' && link.back() != '&')
        link += '&';
    // With id 7, "page" becomes "page?id=7", "page?d=3" becomes "page?d=3&id=7" and "page?"
    // becomes "page?id=7". The id is appended unencoded, so kSceneIdMark comes through unchanged.
    return link + "id=" + sceneId;
}

std::string EmailBuilder::ModelLink(const std::string& sceneId) {
    return Ombrix::ServerUtilities::ServerConfig::BaseAddress() + "/models/" + sceneId + ".glb";
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again. Calling it twice on the same text would do so. Bytes of UTF-8 characters are copied
// unchanged.
std::string EmailBuilder::EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string EmailBuilder::GenerateBody(const Pricelist* pricelist, SkarvoProduct* driver, SkarvoProduct* fader) {
    std::unique_ptr<SkarvoProductOverview> bill = BuildBill(pricelist, driver, fader);
    return GenerateBody(pricelist, *bill);
}

std::string EmailBuilder::GenerateBody(const Pricelist* pricelist, SkarvoProductOverview& bill) {
    // Fetched once, so all the rows and the total use the same price pattern.
    const std::string valuta = DVar::GetString(kValutaKey, kValutaFallback);
    // Stays null when no dealer is loaded, and each dealer addition below tests for that.
    const DealerData* dealer = nullptr;
    if (Dealer* d = Dealer::loaded()) dealer = &d->data;

    // The maker's opening and closing texts are HTML paragraphs.
    std::string out = DVar::GetString("EMAIL_PRE_TABLE", "");
    out.reserve(256 + bill.products.size() * 200);
    if (dealer && !dealer->emailPre.empty()) out += dealer->emailPre;
    out += "<table cellspacing=\"0\" cellpadding=\"10\" border=\"0\">";
    for (const auto& line : bill.products) {
        // A product missing from the price list keeps its row, with its own id as the number and
        // "n/a" as the name.
        const PricelistData::Product* entry = pricelist ? pricelist->GetPriceProduct(line.id) : nullptr;
        std::string number = EscapeHtml(line.id);
        if (entry && !entry->sap.empty()) number += " / " + EscapeHtml(entry->sap);
        out += "<tr>";
        Cell(out, 50, std::to_string(line.count));
        Cell(out, 300, entry ? EscapeHtml(entry->name) : std::string("n/a"));
        Cell(out, 180, Right(number));
        // The price pattern is a display text and is meant as plain text here, so the formatted
        // price is escaped before Right wraps it in markup.
        Cell(out, 120, Right(EscapeHtml(FormatPrice(line.totalPrice(), valuta))));
        out += "</tr>";
    }
    // The total under the prices, not under the item numbers.
    out += "<tr>";
    // The empty cells keep the four columns of the product rows, with the same widths of 50, 300,
    // 180 and 120.
    Cell(out, 50, "");
    Cell(out, 300, EscapeHtml(DVar::GetString("EMAIL_TOTAL_PRICE", "")));
    Cell(out, 180, "");
    Cell(out, 120, Right(EscapeHtml(FormatPrice(bill.GetTotalPrice(), valuta))));
    out += "</tr>";
    out += "</table>";
    // This one test decides on both links. EscapeHtml leaves braces alone, so the mark survives
    // escaping and can still be found and replaced.
    if (const std::string link = RoomLink(RoomLinkBase(), kSceneIdMark); !link.empty()) {
        out += "<p><a href=\"" + EscapeHtml(link) + "\">" +
               EscapeHtml(DVar::GetString("EMAIL_ROOM_LINK", "Open this room in the configurator")) + "</a></p>";
        // The service builds the stored scene's model on demand.
        out += "<p><a href=\"" + EscapeHtml(ModelLink(kSceneIdMark)) + "\">" +
               EscapeHtml(DVar::GetString("EMAIL_MODEL_LINK", "The furniture as a 3D model (glTF)")) + "</a></p>";
    }
    if (dealer && !dealer->emailPost.empty()) out += dealer->emailPost;
    // Unlike the dealer's two snippets, the logo address goes into a quoted attribute, so it is
    // escaped.
    if (dealer && !dealer->logoUrl.empty()) out += "<img src=\"" + EscapeHtml(dealer->logoUrl) + "\"> ";
    out += DVar::GetString("EMAIL_POST_TABLE", "");
    return out;
}
