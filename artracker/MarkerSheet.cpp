/*
 * Lays markers out on white A4 pages in pixels and writes the pages as one tall grey image; a path
 * ending in ".pdf" goes to MarkerSheetPdf instead. A marker with board squares gets a page to
 * itself, while the others fill shared pages in rows from left to right. Paste puts each marker
 * picture in place and refuses unknown ids and positions off the page.
 */
#include "artracker/MarkerSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "artracker/MarkerImage.h"
#include "artracker/MarkerSheetPdf.h"

namespace {
constexpr double kInch = 0.0254;
// Rounds to the nearest pixel: 0.15 m is 885.8 pixels at 150 dpi, so 886.
int Pixels(double metres) {
    return int(std::lround(metres / kInch * MarkerSheet::kDotsPerInch));
}

bool Paste(cv::Mat& page, int markerId, int side, cv::Point topLeft, std::string& error) {
    MarkerImage img = MarkerImage::Draw(markerId, side);
    if (img.size != side) {
        error = "marker id " + std::to_string(markerId) + " is not in the dictionary";
        return false;
    }
    cv::Rect at(topLeft, cv::Size(side, side));
    // The overlap with the page equals the square only when all of it lies inside; otherwise
    // page(at) would throw.
    if ((at & cv::Rect(0, 0, page.cols, page.rows)) != at) {
        error = "marker " + std::to_string(markerId) + " does not fit on a page";
        return false;
    }
    cv::Mat(side, side, CV_8UC1, img.grey.data()).copyTo(page(at));
    return true;
}

// A marker and the squares printed with it, placed as the tracker expects them.
bool DrawBoardPage(cv::Mat& page, const MarkerSheet::Entry& e, std::string& error) {
    const double centreX = 0.105, centreY = PrintedMarker::kSheetTop;
    // Takes a centre relative to the main marker, y up, and returns the top left pixel, y down. A
    // 0.10 m square at (0, 0) starts at x = 0.055 m, pixel 325.
    auto at = [&](double x, double y, double size) {
        return cv::Point(Pixels(centreX + x - size / 2), Pixels(centreY - y - size / 2));
    };
    if (!Paste(page, e.markerId, Pixels(e.printedSize), at(0, 0, e.printedSize), error)) return false;
    // Measured from the main marker's centre with y up, so lower means smaller. The caption goes 8
    // mm under the lowest square.
    double lowest = -e.printedSize / 2;
    for (const BoardSquare& q : e.boardSquares) {
        if (!Paste(page, q.markerId, Pixels(q.size), at(q.x, q.y, q.size), error)) return false;
        lowest = std::min(lowest, double(q.y - q.size / 2));
    }
    char size[64];
    std::snprintf(size, sizeof size, "#%d  %.1f cm", e.markerId, e.printedSize * 100);
    const int x = Pixels(0.012), y = Pixels(centreY - lowest + 0.008);
    cv::putText(page, size, {x, y}, cv::FONT_HERSHEY_SIMPLEX, 0.55, cv::Scalar(0), 1, cv::LINE_AA);
    cv::putText(page, e.purpose, {x, y + Pixels(0.007)}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(60), 1, cv::LINE_AA);
    return true;
}

}  // namespace

bool MarkerSheet::Write(const std::string& path, const std::vector<Entry>& markers, std::string& error) {
    // The match is case-sensitive.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0)
        return MarkerSheetPdf::Write(path, markers, error);
    if (markers.empty()) {
        error = "no markers to print";
        return false;
    }
    const int pageW = Pixels(0.210), pageH = Pixels(0.297), margin = Pixels(0.012);
    std::vector<cv::Mat> pages;
    cv::Mat page(pageH, pageW, CV_8UC1, cv::Scalar(255));
    int x = margin, y = margin, rowHeight = 0;
    for (const Entry& e : markers) {
        if (!e.boardSquares.empty()) {
            cv::Mat own(pageH, pageW, CV_8UC1, cv::Scalar(255));
            if (!DrawBoardPage(own, e, error)) return false;
            // Added at once, so it comes before the shared page still being filled.
            pages.push_back(own);
            continue;
        }
        int side = Pixels(e.printedSize);
        // At least 6 cm wide to give the caption room, with 16 mm below the marker for its two
        // lines.
        int boxW = std::max(side, Pixels(0.06)), boxH = side + Pixels(0.016);
        // A box that passes fits on an empty page, so the page break below needs no second check.
        if (side <= 0 || side > pageW - 2 * margin || boxH > pageH - 2 * margin) {
            error = "marker " + std::to_string(e.markerId) + " does not fit on a page";
            return false;
        }
        // y must advance before rowHeight is cleared. Markers of 8 cm are 472 pixels wide and
        // start at 71 and 614; a third would pass the right margin at 1169 and opens a new row.
        if (x + boxW > pageW - margin) x = margin, y += rowHeight + margin, rowHeight = 0;
        if (y + boxH > pageH - margin) {
            pages.push_back(page);
            // A new matrix, not a repaint: the stored page shares its pixels with `page`.
            page = cv::Mat(pageH, pageW, CV_8UC1, cv::Scalar(255));
            x = y = margin;
            rowHeight = 0;
        }
        if (!Paste(page, e.markerId, side, {x, y}, error)) return false;
        char size[64];
        std::snprintf(size, sizeof size, "#%d  %.1f cm", e.markerId, e.printedSize * 100);
        cv::putText(page, size, {x, y + side + Pixels(0.006)}, cv::FONT_HERSHEY_SIMPLEX, 0.55, cv::Scalar(0), 1,
                    cv::LINE_AA);
        cv::putText(page, e.purpose, {x, y + side + Pixels(0.013)}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(60), 1,
                    cv::LINE_AA);
        x += boxW + margin;
        rowHeight = std::max(rowHeight, boxH);
    }
    // The cursor still at its start means nothing was drawn, so a sheet of board pages alone gets
    // no blank page.
    if (x != margin || y != margin) pages.push_back(page);
    cv::Mat sheet;
    cv::vconcat(pages, sheet);  // one tall image; each page is an A4 band
    try {
        if (!cv::imwrite(path, sheet)) {
            error = "cannot write " + path;
            return false;
        }
    } catch (const cv::Exception& ex) {
        error = "cannot write " + path + ": " + ex.what();
        return false;
    }
    return true;
}
