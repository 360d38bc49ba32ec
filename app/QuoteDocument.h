#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Pricelist;
class SkarvoProductOverview;

// A printable quote of the room as a PDF: the dealer's name, logo, address
// and contact, the date, the quote's number and the customer when known, the
// room's picture, the priced bill (item number, name, count, unit price and
// sum per line, and the total), then the VAT and validity lines. A long bill
// goes on over further pages, each with the table's headings again.
class QuoteDocument {
public:
    // Pixels with rows from the top: RGB (3 channels) or RGBA (4).
    struct Picture {
        int width = 0;
        int height = 0;
        int channels = 3;
        std::vector<uint8_t> pixels;
        // The same picture as JPEG, embedded as it is when present.
        std::vector<uint8_t> jpeg;

        bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    };
    struct Row {
        std::string varenr;
        std::string name;
        int32_t count = 0;
        std::string unitPrice;
        std::string price;
    };

    std::string title;
    std::string dealerName;
    // Lines under the dealer's name; empty ones are left out.
    std::string dealerAddress;
    std::string dealerContact;
    Picture logo;
    Picture room;
    std::string date;
    // "Quote no. ..." and "To: ..."; empty when the room was never stored or mailed.
    std::string number;
    std::string customer;
    std::string numberHeading;
    std::string nameHeading;
    std::string countHeading;
    std::string unitHeading;
    std::string priceHeading;
    std::vector<Row> rows;
    std::string total;
    std::string vat;
    std::string validity;

    // The room as it stands: the main camera's view, the lines of `bill` named
    // by `pricelist`, the loaded dealer, today's date, the stored scene's id
    // and address, in the display texts.
    static QuoteDocument OfRoom(SkarvoProductOverview& bill, const Pricelist* pricelist);
    // The quote of the room priced as the price list window prices it (its
    // bill when it is open), written to `path`.
    static bool WriteRoom(const std::string& path, std::string& error);
    // False with the reason when the file cannot be written; a file already
    // at `path` is replaced only by a complete quote.
    bool Write(const std::string& path, std::string& error) const;

    // A file name not yet taken in the user's documents folder, or in the
    // working folder when there is none.
    static std::string DefaultPath();
    static std::string DocumentsFolder();
};
