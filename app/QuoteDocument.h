#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Pricelist;
class SkarvoProductOverview;

// A printable quote of the room as a PDF: the room's picture, the priced bill
// (item number, name, count, unit price and sum per line, and the total), the
// dealer's name and logo, and the date. A long bill goes on over further
// pages, each with the table's headings again.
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
    Picture logo;
    Picture room;
    std::string date;
    std::string numberHeading;
    std::string nameHeading;
    std::string countHeading;
    std::string unitHeading;
    std::string priceHeading;
    std::vector<Row> rows;
    std::string total;

    // The room as it stands: the main camera's view, the lines of `bill` named
    // by `pricelist`, the loaded dealer, today's date, in the display texts.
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
