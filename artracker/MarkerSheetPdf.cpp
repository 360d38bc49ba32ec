/*
 * Draws the marker sheet as a PDF with cairo, one page per marker and a calibration board at the
 * end. Write checks the sizes, scales the context once so that all drawing is in metres from the
 * page's top left with y down, and then has each page drawn and emitted. Marker and board pictures
 * pass through DrawGrey, which stretches pixels to a physical width. Text and lines use the
 * context's current colour, so a page painted white must switch to black before them.
 */
#include "artracker/MarkerSheetPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <memory>

#include "artracker/CharucoCalibration.h"
#include "artracker/MarkerImage.h"

namespace {
// A PDF point is 1/72 inch, so the 0.210 m page width becomes 595.3 points.
constexpr double kPointsPerMetre = 72 / 0.0254;
// Divisible by the cell counts of the dictionaries, so every cell is whole pixels.
constexpr int kMarkerPixels = 840;
constexpr double kCentreX = MarkerSheetPdf::kPageWidth / 2;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A grey picture `width` metres wide, centred at (x, y) from the page's top left.
void DrawGrey(cairo_t* cr, const std::vector<std::uint8_t>& grey, int w, int h, double width, double x, double y) {
    Surface picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
    cairo_surface_flush(picture.get());
    unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const std::uint32_t g = grey[size_t(row) * w + col];
            // RGB24 holds a pixel in 32 bits with the top byte unused; equal channels give grey.
            // The stride is in bytes, so it is applied before the cast.
            reinterpret_cast<std::uint32_t*>(data + row * stride)[col] = (g << 16) | (g << 8) | g;
        }
    cairo_surface_mark_dirty(picture.get());
    // Metres per pixel, used for both axes to keep the picture's proportions.
    const double scale = width / w;
    // Keeps the shift, the scale and the picture source from leaking into later drawing.
    cairo_save(cr);
    cairo_translate(cr, x - width / 2, y - h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    // Sharp cell edges in the print, not a blur between them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The marker as a square `size` metres wide centred at (x, y).
bool DrawMarker(cairo_t* cr, int markerId, double size, double x, double y, std::string& error) {
    // Drawn at one fixed resolution; `size` only sets how far it is stretched.
    MarkerImage img = MarkerImage::Draw(markerId, kMarkerPixels);
    if (img.size != kMarkerPixels) {
        error = "marker id " + std::to_string(markerId) + " is not in the dictionary";
        return false;
    }
    DrawGrey(cr, img.grey, img.size, img.size, size, x, y);
    return true;
}

// The height is in metres like the positions, and y is the baseline.
void Text(cairo_t* cr, double x, double y, double height, bool bold, const std::string& text) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, height);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// A line of kRulerLength with a tick every centimetre, its left end at x.
void DrawRuler(cairo_t* cr, double x, double y) {
    cairo_set_line_width(cr, 0.0003);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + MarkerSheetPdf::kRulerLength, y);
    // Eleven ticks, with longer ones at 0, 5 and 10 cm.
    for (int cm = 0; cm <= 10; ++cm) {
        const double tick = cm % 5 == 0 ? 0.004 : 0.0025;
        cairo_move_to(cr, x + cm * 0.01, y);
        cairo_line_to(cr, x + cm * 0.01, y - tick);
    }
    cairo_stroke(cr);
    Text(cr, x + MarkerSheetPdf::kRulerLength + 0.003, y, 0.003, false, "10 cm: measure it to check the print");
}

// The board for the camera calibration, at its true size.
void DrawCalibrationPage(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    int w = 0, h = 0;
    // Gives 500 x 700 pixels for a board 0.175 m wide and 0.245 m high. Its top lies at 0.035 m
    // and its bottom at 0.280 m, with the ruler 12 mm below.
    const std::vector<std::uint8_t> board = CharucoCalibration::DrawBoard(100, w, h);
    const double width = CharucoCalibration::kSquaresX * CharucoCalibration::kSquare;
    DrawGrey(cr, board, w, h, width, kCentreX, 0.035 + width * h / w / 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, 0.012, 0.0175, 0.0042, true, "Print at 100 % (actual size), not \"fit to page\"");
    Text(cr, 0.012, 0.0245, 0.0028, false,
         "Camera calibration: run skarvo --calibrate-camera and show this board to the camera, flat and from");
    Text(cr, 0.012, 0.0285, 0.0028, false, "several angles, until it has seen it often enough.");
    DrawRuler(cr, 0.012, 0.035 + width * h / w + 0.012);
}

bool DrawPage(cairo_t* cr, const PrintedMarker& m, std::string& error) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double y = PrintedMarker::kSheetTop;
    if (!DrawMarker(cr, m.markerId, m.printedSize, kCentreX, y, error)) return false;
    // In page coordinates y grows downwards, so the lowest edge is the largest value. A square's
    // own y points up, hence y - q.y.
    double lowest = y + m.printedSize / 2;
    for (const BoardSquare& q : m.boardSquares) {
        if (!DrawMarker(cr, q.markerId, q.size, kCentreX + q.x, y - q.y, error)) return false;
        lowest = std::max(lowest, y - q.y + q.size / 2);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The wall side: a line along the top edge and the words under it.
    cairo_set_line_width(cr, 0.0005);
    cairo_move_to(cr, 0.012, 0.006);
    cairo_line_to(cr, MarkerSheetPdf::kPageWidth - 0.012, 0.006);
    cairo_stroke(cr);
    Text(cr, 0.012, 0.0115, 0.0032, true, "WALL: this edge faces the wall");
    Text(cr, 0.012, 0.0175, 0.0042, true, "Print at 100 % (actual size), not \"fit to page\"");
    Text(cr, 0.012, 0.0225, 0.0028, false,
         "Lay the sheet flat on the floor where the furniture should stand, this edge against the wall.");
    char caption[96];
    std::snprintf(caption, sizeof caption, "#%d  %.1f cm  ", m.markerId, m.printedSize * 100);
    // Held at 0.275 m or higher, so the ruler 10 mm below stays on the 0.297 m page.
    const double below = std::min(lowest + 0.007, MarkerSheetPdf::kPageHeight - 0.022);
    Text(cr, 0.012, below, 0.003, false, caption + m.purpose);
    DrawRuler(cr, 0.012, below + 0.010);
    return true;
}
}  // namespace

bool MarkerSheetPdf::Write(const std::string& path, const std::vector<PrintedMarker>& markers, std::string& error) {
    if (markers.empty()) {
        error = "no markers to print";
        return false;
    }
    // Done for the whole list before the PDF is opened. The limit of 0.186 m leaves 12 mm on
    // either side.
    for (const PrintedMarker& m : markers)
        if (m.printedSize <= 0 || m.printedSize > kPageWidth - 0.024) {
            error = "marker " + std::to_string(m.markerId) + " does not fit on a page";
            return false;
        }
    Surface pdf(cairo_pdf_surface_create(path.c_str(), kPageWidth * kPointsPerMetre, kPageHeight * kPointsPerMetre),
                cairo_surface_destroy);
    // Declared after the surface, so an early return releases the context first.
    Context cr(cairo_create(pdf.get()), cairo_destroy);
    cairo_scale(cr.get(), kPointsPerMetre, kPointsPerMetre);  // drawn in metres
    for (const PrintedMarker& m : markers) {
        if (!DrawPage(cr.get(), m, error)) return false;
        // Emits the page and starts an empty one; the scale stays in force.
        cairo_show_page(cr.get());
    }
    DrawCalibrationPage(cr.get());
    cairo_show_page(cr.get());
    cr.reset();
    // Finishing writes out what is pending, so the status is read only afterwards. Cairo keeps
    // errors in the surface, so this one check also catches a file that could not be opened.
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(pdf.get()));
        return false;
    }
    return true;
}
