/*
 * Builds a priced quote for the products in the room and prints it as an A4 PDF. OfRoom gathers
 * the texts, table rows and pictures into a QuoteDocument, and Write hands that to Pages, which
 * lays the blocks down the page with cairo and pango while a running y moves towards the bottom
 * margin. WriteRoom chooses the bill first: the one in the open price list window, or a freshly
 * built one. The window's own quote button comes in through a writer installed during static
 * initialisation.
 */
#include "app/QuoteDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "app/UserFolder.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/SkarvoProductOverview.h"
#include "data/scene/StoredScene.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UIImage.h"
#include "platform/system/Culture.h"
#include "platform/system/ReachProbe.h"
#include "ui/EmailBuilder.h"
#include "ui/PricelistWindow.h"
#include "ui/ScreenShotter.h"

namespace {

// A4 in points, the margins and the table's columns (item number, name, count, unit price, sum).
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 48;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
// The columns add up to 499 of the 499.28 points between the margins, so widening one means
// narrowing another, or the prices run over the right margin.
constexpr double kColumns[] = {84, 195, 65, 80, 75};
constexpr double kCellPadding = 6;
constexpr double kLogoWidth = 160;
constexpr double kLogoHeight = 56;
// 16:9, the same shape as the box Header keeps for the room, so the picture fills the content
// width.
constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;
constexpr int kShotQuality = 90;
constexpr const char* kFont = "DejaVu Sans";

struct Rgb {
    double r, g, b;
};
constexpr Rgb kText{0.122, 0.137, 0.157};
constexpr Rgb kSecondary{0.349, 0.388, 0.431};
constexpr Rgb kDivider{0.816, 0.843, 0.871};

// Pages fills this by position, as in {14, true, PANGO_ALIGN_RIGHT}, so the order of the fields
// matters.
struct Style {
    double size = 10;
    bool bold = false;
    PangoAlignment align = PANGO_ALIGN_LEFT;
    Rgb colour = kText;
};

// Text from outside may not be valid UTF-8; pango is given a repaired copy.
std::string ValidUtf8(const std::string& text) {
    // glib allocates the result and leaves it to the caller, so it is copied and then released
    // with g_free.
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = valid ? valid : "";
    g_free(valid);
    return out;
}

// Lays out `text` in a box `width` wide at (x, y); draws it unless `measure`. Its height.
double Text(cairo_t* cr, PangoContext* context, const std::string& text, double x, double y, double width,
            const Style& style, bool measure = false) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    // An absolute size is in the units of the drawing, here points, and does not depend on a
    // screen resolution. Pango counts in 1/1024 of a unit, so size 10 is passed as 10240.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks between words where it can and inside a word where it must, so a long item number
    // stays within its cell.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, style.align);
    const std::string valid = ValidUtf8(text);
    pango_layout_set_text(layout, valid.c_str(), -1);
    int w = 0, h = 0;
    // The height covers all wrapped lines. Measuring and drawing share this layout, which is why a
    // measured block takes the same room when it is drawn.
    pango_layout_get_size(layout, &w, &h);
    if (!measure) {
        cairo_set_source_rgb(cr, style.colour.r, style.colour.g, style.colour.b);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    return static_cast<double>(h) / PANGO_SCALE;
}

void Line(cairo_t* cr, double y, double thickness, const Rgb& colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, thickness);
    cairo_move_to(cr, kMargin, y);
    cairo_line_to(cr, kMargin + kContentWidth, y);
    cairo_stroke(cr);
}

// The picture as a cairo image; the JPEG form, when there is one, is what the PDF embeds.
cairo_surface_t* Surface(const QuoteDocument::Picture& picture) {
    // Four channels are read as RGBA and anything else as RGB, so a picture needs at least three.
    const bool alpha = picture.channels == 4;
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, picture.width, picture.height);
    // cairo reports failure through a surface in an error state, not a null pointer. The caller
    // checks the status and destroys the surface either way.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    // cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by cairo's stride, which may be wider than the picture's own row.
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t channels = static_cast<size_t>(picture.channels);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8_t* src = &picture.pixels[static_cast<size_t>(y) * picture.width * channels];
        for (int x = 0; x < picture.width; ++x, src += channels) {
            // A red of 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
            uint32_t a = alpha ? src[3] : 255;
            // Premultiplied, as cairo keeps it.
            uint32_t r = src[0] * a / 255, g = src[1] * a / 255, b = src[2] * a / 255;
            // cairo defines the pixel as one 32-bit number in the machine's byte order, so it is
            // put together with shifts and not byte by byte.
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    if (!picture.jpeg.empty()) {
        // cairo keeps this copy and releases it with std::free, hence malloc. If the allocation
        // fails, the picture is still drawn from its pixels.
        auto* bytes = static_cast<unsigned char*>(std::malloc(picture.jpeg.size()));
        if (bytes) {
            std::memcpy(bytes, picture.jpeg.data(), picture.jpeg.size());
            cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, bytes, picture.jpeg.size(), std::free, bytes);
        }
    }
    return surface;
}

// Draws the picture scaled into the box at (x, y), keeping its shape; the height used.
double Image(cairo_t* cr, const QuoteDocument::Picture& picture, double x, double y, double maxWidth, double maxHeight,
             bool alignRight) {
    // Surface reads width * height * channels bytes without checking, so a picture with fewer is
    // turned away here. Header takes the 0 as no picture.
    if (picture.empty() ||
        picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height * picture.channels)
        return 0;
    // The tighter side decides: a 400 by 100 logo in the 160 by 56 box gets min(0.4, 0.56) = 0.4
    // and becomes 160 by 40. Small pictures are enlarged by the same rule.
    const double scale = std::min(maxWidth / picture.width, maxHeight / picture.height);
    const double w = picture.width * scale, h = picture.height * scale;
    cairo_surface_t* surface = Surface(picture);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        // Moved before scaling, so the position is in page points while the picture is painted in
        // its own pixels.
        cairo_translate(cr, alignRight ? x + maxWidth - w : x, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(surface);
    return h;
}

// Puts the page's content one block after the other, starting a new page when a block does not fit.
class Pages {
public:
    // A font map of its own, freed with the document: pango's shared one lives until the process ends.
    Pages(cairo_t* cr, const QuoteDocument& quote)
        : _cr(cr), _quote(quote), _fonts(pango_cairo_font_map_new()), _text(pango_font_map_create_context(_fonts)) {
        // Takes over the cairo context's transformation and font options, so text is laid out for
        // the surface it is drawn on.
        pango_cairo_update_context(_cr, _text);
    }
    ~Pages() {
        g_object_unref(_text);
        g_object_unref(_fonts);
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // The order is the order on paper: each step starts at the _y the one before left behind.
    void Draw() {
        Header();
        TableHeadings();
        for (const QuoteDocument::Row& row : _quote.rows)
            TableRow(row);
        Total();
    }

private:
    void Header() {
        double logo = Image(_cr, _quote.logo, kMargin, _y, kLogoWidth, kLogoHeight, false);
        // With a logo the dealer's text starts at 48 + 160 + 16 = 224, however narrow the logo
        // came out; without one it has the full width.
        double left = logo > 0 ? kMargin + kLogoWidth + 16 : kMargin;
        double width = kMargin + kContentWidth - left;
        double text = Text(_cr, _text, _quote.dealerName, left, _y, width, {14, true, PANGO_ALIGN_RIGHT});
        const Style small{10, false, PANGO_ALIGN_RIGHT, kSecondary};
        // Empty lines are skipped altogether, so they leave no gap.
        for (const std::string* line : {&_quote.dealerAddress, &_quote.dealerContact, &_quote.date})
            if (!line->empty()) text += Text(_cr, _text, *line, left, _y + text + 2, width, small) + 2;
        // Logo and dealer text stand side by side, so the taller of the two sets where the title
        // begins.
        _y += std::max(logo, text) + 24;
        _y += Text(_cr, _text, _quote.title, kMargin, _y, kContentWidth, {22, true}) + 4;
        for (const std::string* line : {&_quote.number, &_quote.customer})
            if (!line->empty()) _y += Text(_cr, _text, *line, kMargin, _y, kContentWidth, {11}) + 2;
        _y += 8;
        if (!_quote.room.empty()) {
            double h = Image(_cr, _quote.room, kMargin, _y, kContentWidth, kContentWidth * 9 / 16, false);
            // The frame and the space below it come only with a picture that was accepted;
            // otherwise the table moves up.
            if (h > 0) {
                cairo_set_source_rgb(_cr, kDivider.r, kDivider.g, kDivider.b);
                cairo_set_line_width(_cr, 0.75);
                cairo_rectangle(_cr, kMargin, _y, kContentWidth, h);
                cairo_stroke(_cr);
                _y += h + 20;
            }
        }
    }

    // The cells of one line; its height. Count and prices are right-aligned.
    double Cells(const std::string (&cells)[5], bool bold, bool measure) {
        double x = kMargin, height = 0;
        // All five cells start at the same height and the tallest one, after wrapping, gives the
        // row its height.
        for (int i = 0; i < 5; ++i) {
            Style style{10, bold, i >= 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT, bold ? kSecondary : kText};
            // Eight points are kept free between columns, so a name wraps at 187 of its 195. The
            // last column has no neighbour and uses its full width.
            double w = kColumns[i] - (i < 4 ? 8 : 0);
            height = std::max(height, Text(_cr, _text, cells[i], x, _y + kCellPadding, w, style, measure));
            x += kColumns[i];
        }
        return height + 2 * kCellPadding;
    }

    // Used for the first page and again by NextPage, so each page with rows has its headings.
    void TableHeadings() {
        const std::string cells[5] = {_quote.numberHeading, _quote.nameHeading, _quote.countHeading, _quote.unitHeading,
                                      _quote.priceHeading};
        _y += Cells(cells, true, false);
        Line(_cr, _y, 1, kSecondary);
    }

    void TableRow(const QuoteDocument::Row& row) {
        const std::string cells[5] = {row.varenr, row.name, std::to_string(row.count), row.unitPrice, row.price};
        // Measured with the same cells and style as the drawing below, so a row is not split
        // across pages. The limit is 841.89 - 48 = 793.89: a row 26 points high at 780 would end
        // at 806 and goes to the next page.
        if (_y + Cells(cells, false, true) > kPageHeight - kMargin) NextPage();
        _y += Cells(cells, false, false);
        Line(_cr, _y, 0.5, kDivider);
    }

    // The total with the VAT and validity lines under it, kept together on one page.
    void Total() {
        const Style style{13, true, PANGO_ALIGN_RIGHT};
        const Style small{10, false, PANGO_ALIGN_LEFT, kSecondary};
        const std::string* closing[] = {&_quote.vat, &_quote.validity};
        // Only the height counts here, so y is 0. The 20 stands for the 8 points above the total
        // and 12 below it in the drawing further down; change both together, and likewise the 2
        // after each closing line.
        double h = Text(_cr, _text, _quote.total, kMargin, 0, kContentWidth, style, true) + 20;
        for (const std::string* line : closing)
            if (!line->empty()) h += Text(_cr, _text, *line, kMargin, 0, kContentWidth, small, true) + 2;
        // NextPage draws the headings too, so a total that moves to a new page stands below them.
        if (_y + h > kPageHeight - kMargin) NextPage();
        Line(_cr, _y + 1, 1.5, kText);
        _y += Text(_cr, _text, _quote.total, kMargin, _y + 8, kContentWidth, style) + 20;
        for (const std::string* line : closing)
            if (!line->empty()) _y += Text(_cr, _text, *line, kMargin, _y, kContentWidth, small) + 2;
    }

    void NextPage() {
        // Puts out the page so far and starts an empty one. The last page needs no such call, as
        // finishing the surface in Write puts it out.
        cairo_show_page(_cr);
        _y = kMargin;
        TableHeadings();
    }

    cairo_t* _cr;
    // Borrowed, as is the cairo context: both must outlive the Pages. Write makes it a temporary,
    // gone before the context is destroyed.
    const QuoteDocument& _quote;
    // Has to stay declared before _text: members are initialised in this order, and the text
    // context is created from the font map.
    PangoFontMap* _fonts;
    PangoContext* _text;
    // Top of the next block, in points from the page's upper edge. Each block adds its height, and
    // NextPage sets it back to the margin.
    double _y = kMargin;
};

// The date in the customer's language: QUOTE_DATE with {day}, {month} and
// {year}, the month named by the twelve words of QUOTE_MONTHS.
std::string QuoteDate(const std::tm& t) {
    // Split at white space, so a month's name cannot contain a blank.
    std::istringstream months(DVar::GetString(
        "QUOTE_MONTHS", "January February March April May June July August September October November December"));
    std::vector<std::string> names{std::istream_iterator<std::string>(months), std::istream_iterator<std::string>()};
    // A list that is too short falls back to the month's number: with only two names, tm_mon 2
    // gives "3".
    const std::string month =
        t.tm_mon >= 0 && t.tm_mon < static_cast<int>(names.size()) ? names[t.tm_mon] : std::to_string(t.tm_mon + 1);
    std::string text = DVar::GetString("QUOTE_DATE", "{day} {month} {year}");
    // Each mark is replaced at its first place only, and a missing one is passed over, so a
    // translation may reorder the marks or leave some out.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{day}", std::to_string(t.tm_mday)},
                                      {"{month}", month},
                                      {"{year}", std::to_string(t.tm_year + 1900)}})
        if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

// `text` with its first "#" replaced by `value`, or empty when `value` is.
std::string Filled(const std::string& text, const std::string& value) {
    if (value.empty()) return "";
    std::string out = text;
    // A text without "#" comes back as it is, without the value.
    if (size_t at = out.find('#'); at != std::string::npos) out.replace(at, 1, value);
    return out;
}

// The date a quote of today stays valid until.
std::tm ValidUntil(int days) {
    std::tm t = Culture::LocalNow();
    // The day may run past the month's end; mktime carries it over, so day 25 of January plus 30
    // is day 55, which becomes 24 February.
    t.tm_mday += days;
    // Lets mktime work out daylight saving for the new date. Keeping today's flag could shift the
    // hour across a clock change and, near midnight, the day.
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

// The room through the main camera, rows from the top, with its JPEG form.
QuoteDocument::Picture RoomPicture() {
    QuoteDocument::Picture picture;
    std::unique_ptr<Texture2D> shot = ScreenShotter::SnapFurniture(kShotWidth, kShotHeight);
    if (!shot) return picture;
    const int channels = shot->channels();
    const std::vector<uint8_t>& bottomUp = shot->pixels();
    const size_t row = static_cast<size_t>(shot->width()) * channels;
    // Guards the row copies below. Both early returns give a picture without content, and the
    // quote is then made without the room.
    if (bottomUp.size() < row * shot->height()) return picture;
    picture.width = shot->width();
    picture.height = shot->height();
    picture.channels = channels;
    picture.pixels.resize(row * picture.height);
    // The shot's rows run from the bottom up and cairo's from the top down: of 720 rows, row 719
    // is copied to row 0.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&picture.pixels[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(picture.height - 1 - y) * row], row);
    picture.jpeg = shot->EncodeToJPG(kShotQuality);
    return picture;
}

QuoteDocument::Picture Logo(const UIImage* image) {
    QuoteDocument::Picture picture;
    // Surface can read only three or four channels, so other images are left out.
    if (!image || (image->channels != 3 && image->channels != 4)) return picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.channels = image->channels;
    picture.pixels = image->pixels;
    return picture;
}

// The price list window's quote button writes to a new file in the documents folder.
const bool g_quoteButton = (
    PricelistWindow::quoteWriter() =
        [](PricelistWindow& window, std::string& path, std::string& error) {
            // The overview is dereferenced below, so a window that has none yet is set up first.
            if (!window.overview()) window.Setup();
            // Set before anything is written, so the caller has the path whether or not the
            // writing succeeds.
            path = QuoteDocument::DefaultPath();
            return QuoteDocument::OfRoom(*window.overview(), window.pricelist.get()).Write(path, error);
        },
    true);

}  // namespace

// The price list may be null; rows then take their names from the products in the room.
QuoteDocument QuoteDocument::OfRoom(SkarvoProductOverview& bill, const Pricelist* pricelist) {
    QuoteDocument quote;
    quote.title = DVar::GetString("QUOTE_TITLE", "Quote");
    // Without a loaded dealer these fields keep their defaults.
    if (const Dealer* dealer = Dealer::loaded()) {
        quote.dealerName = dealer->data.name;
        quote.logo = Logo(dealer->data.logo.get());
        quote.dealerAddress = DVar::GetString("QUOTE_DEALER_ADDRESS", "");
        quote.dealerContact = Filled(DVar::GetString("QUOTE_DEALER_CONTACT", "#"), dealer->email());
    }
    quote.date = QuoteDate(Culture::LocalNow());
    quote.number = Filled(DVar::GetString("QUOTE_NUMBER", "Quote no. #"), StoredScene::id());
    quote.customer = Filled(DVar::GetString("QUOTE_CUSTOMER", "To: #"), StoredScene::customer());
    quote.vat = DVar::GetString("QUOTE_VAT", "");
    const int validDays = DVar::GetInt("QUOTE_VALID_DAYS", 30);
    // Zero or fewer days switches the validity line off: the text stays empty and Total skips it.
    if (validDays > 0)
        quote.validity =
            Filled(DVar::GetString("QUOTE_VALIDITY", "This quote is valid until #."), QuoteDate(ValidUntil(validDays)));
    quote.numberHeading = DVar::GetString("PRICELIST_VNR", "Vnr");
    quote.nameHeading = DVar::GetString("QUOTE_PRODUCT", "Product");
    quote.countHeading = DVar::GetString("PRICELIST_COUNT", "Antal");
    quote.unitHeading = DVar::GetString("QUOTE_UNIT_PRICE", "Unit price");
    quote.priceHeading = DVar::GetString("QUOTE_PRICE", "Price");
    const std::string valuta = DVar::GetString(EmailBuilder::kValutaKey, EmailBuilder::kValutaFallback);
    // The driver and fader lines take the user's counts first.
    const int32_t total = bill.GetTotalPrice();
    for (const auto& line : bill.products) {
        if (line.count == 0) continue;  // a driver or fader line nobody asked for
        // The name is taken from the price list, else from the key of the line's first product,
        // else "n/a".
        const PricelistData::Product* entry = pricelist ? pricelist->GetPriceProduct(line.id) : nullptr;
        const SkarvoProduct* first = line.references.empty() ? nullptr : line.references.front().get();
        std::string name = entry ? entry->name : first ? first->key.Value() : std::string("n/a");
        // Filled by position, in the order number, name, count, unit price, sum.
        quote.rows.push_back({line.id, name, line.count, EmailBuilder::FormatPrice(line.singlePrice, valuta),
                              EmailBuilder::FormatPrice(line.totalPrice(), valuta)});
    }
    quote.total = DVar::GetString("PRICELIST_TOTAL", "Total: ") + EmailBuilder::FormatPrice(total, valuta);
    quote.room = RoomPicture();
    return quote;
}

bool QuoteDocument::WriteRoom(const std::string& path, std::string& error) {
    PricelistWindow* window = PricelistWindow::instance();
    // An open window's own bill is used, so the quote is made from the same overview as the
    // window.
    if (window && window->open() && window->overview())
        return OfRoom(*window->overview(), window->pricelist.get()).Write(path, error);
    const Pricelist* list = PricelistWindow::Prices();
    // A closed window still supplies the driver and fader products. Without any window the bill
    // comes from the room alone, with each price looked up in the list, or 0 when there is no
    // list.
    std::unique_ptr<SkarvoProductOverview> bill =
        window ? EmailBuilder::BuildBill(list, window->DriverProduct(), window->FaderProduct())
               : SkarvoProductOverview::OfRoom(
                     [list](SkarvoProduct* p) { return list ? list->GetPrice(p->GetVarenr()) : 0; });
    return OfRoom(*bill, list).Write(path, error);
}

bool QuoteDocument::Write(const std::string& path, std::string& error) const {
    // Written beside its place and renamed into it, so no half quote is ever left at `path`.
    const std::string temp = path + ".part";
    SKARVO_REACHED("QuoteDocument");
    cairo_surface_t* surface = cairo_pdf_surface_create(temp.c_str(), kPageWidth, kPageHeight);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ValidUtf8(title).c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Skarvo configurator");
        cairo_t* cr = cairo_create(surface);
        Pages(cr, *this).Draw();
        // A cairo context keeps its first error and ignores later drawing, so one check after Draw
        // covers all of it. It has to be read before the context is destroyed.
        status = cairo_status(cr);
        cairo_destroy(cr);
        // Finishing writes out the rest of the file, so a full disk may show only in the surface's
        // status afterwards. An earlier drawing error is kept in preference to it.
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    std::error_code ec;
    if (status != CAIRO_STATUS_SUCCESS) {
        // The outcome of the removal is ignored, so the message gives cairo's reason.
        std::filesystem::remove(temp, ec);
        error = "cannot write " + temp + ": " + cairo_status_to_string(status);
        return false;
    }
    // Source and target share a folder, so this is a rename within one directory. A file already
    // at the path is replaced.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}

std::string QuoteDocument::DocumentsFolder() {
    return UserFolder::Find("DOCUMENTS", "Documents");
}

std::string QuoteDocument::DefaultPath() {
    // The quote button asks for this once per quote and both writes to and reports that one path.
    return UserFolder::FreeName(DocumentsFolder(), "skarvo-quote", ".pdf");
}
