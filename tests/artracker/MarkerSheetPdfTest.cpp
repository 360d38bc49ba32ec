/*
 * Writes a two-marker sheet as a PDF, turns it back into pixels and text with the poppler tools,
 * and checks that markers and ruler come out at their true size and that a shrunken print is
 * reported. SetUp writes the PDF into a folder of its own, Print and Words read it from there, and
 * TearDown removes the folder. Sheet feeds both the writer and the measurement, so the two work
 * from the same geometry.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "artracker/MarkerSheet.h"
#include "artracker/MarkerSheetPdf.h"
#include "artracker/PrintCheck.h"

namespace fs = std::filesystem;

namespace {
constexpr int kDpi = 150;

// Copies the whole pixel buffer at once, so the picture must be continuous: a cropped view or
// padded rows would add bytes that do not belong to width times height.
ArFrame ToFrame(const cv::Mat& grey) {
    ArFrame frame;
    frame.width = grey.cols;
    frame.height = grey.rows;
    frame.grey.assign(grey.datastart, grey.dataend);
    return frame;
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The sheet of the series marker with its squares, and a loose 3D-mode marker.
std::vector<PrintedMarker> Sheet() {
    // Squares are id, size, x and y from the marker's centre, y up the print. Their tops lie 0.136
    // - 0.021 = 0.115 m below it, 4 cm clear of the marker's lower edge at 0.075 m.
    return {{0,
             0.15,
             "Marker series 1 and 2: series 1, 2",
             {{10, 0.042f, -0.072f, -0.136f}, {11, 0.042f, 0, -0.136f}, {12, 0.042f, 0.072f, -0.136f}}},
            {1, 0.15, "Marker 3D mode: 3D mode (no series)", {}}};
}

class MarkerSheetPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("pdftoppm") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
        dir = fs::temp_directory_path() / ("sheet-pdf-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        pdf = (dir / "markers.pdf").string();
        std::string error;
        ASSERT_TRUE(MarkerSheet::Write(pdf, Sheet(), error)) << error;
    }
    void TearDown() override {
        // TearDown also runs after a skip, when dir is still empty, so errors go into a code
        // instead of being thrown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Page `page` (from 1) as a print at 100 % scanned at kDpi.
    cv::Mat Print(int page) {
        const std::string out = (dir / "page").string();
        // With -singlefile the tool adds no page number to the name, so the picture is page.png
        // whichever page is asked for, and each call overwrites the last.
        const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -gray -png -f " + std::to_string(page) +
                                    " -l " + std::to_string(page) + " -singlefile '" + pdf + "' '" + out + "'";
        if (std::system(command.c_str()) != 0) return {};
        return cv::imread(out + ".png", cv::IMREAD_GRAYSCALE);
    }
    std::string Words() {
        const std::string out = (dir / "words.txt").string();
        if (std::system(("pdftotext '" + pdf + "' '" + out + "'").c_str()) != 0) return {};
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string pdf;
};
}  // namespace

// An A4 page per marker with how to print and lay it; printed at 100 % every
// marker measures its size and sits where the tracker expects it.
TEST_F(MarkerSheetPdfTest, PrintedAtActualSizeTheMarkersMeasureTrue) {
    const std::string words = Words();
    for (const char* said : {"Print at 100 % (actual size)", "10 cm", "this edge faces the wall",
                             "Lay the sheet flat on the floor", "15.0 cm", "Marker series 1 and 2", "Marker 3D mode"})
        EXPECT_NE(words.find(said), std::string::npos) << said << " not in:\n" << words;
    // pdftotext ends each page with a form feed, so counting them counts pages.
    EXPECT_EQ(std::count(words.begin(), words.end(), '\f'), 3) << "one page per marker, then the calibration board";
    EXPECT_NE(words.find("skarvo --calibrate-camera"), std::string::npos);

    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        cv::Mat scan = Print(page);
        ASSERT_FALSE(scan.empty());
        const double dotsPerMetre = kDpi / 0.0254;
        EXPECT_NEAR(scan.cols, MarkerSheetPdf::kPageWidth * dotsPerMetre, 2);
        EXPECT_NEAR(scan.rows, MarkerSheetPdf::kPageHeight * dotsPerMetre, 2);
        PrintCheck::Result r = PrintCheck::Measure(ToFrame(scan), kDpi, Sheet());
        ASSERT_TRUE(r.found) << r.problem;
        EXPECT_NEAR(r.scale, 1, 0.01);
        EXPECT_EQ(r.problem, "");
    }

    // The 10 cm ruler: its ends are 10 cm apart on the print.
    cv::Mat scan = Print(2);
    cv::Mat dark;
    cv::threshold(scan, dark, 128, 255, cv::THRESH_BINARY_INV);
    int longest = 0;
    // The marker's centre is kSheetTop down the page and its lower edge 0.075 m further, so the
    // search starts 5 mm under it. The marker's black border, 0.15 m or about 886 dots, would
    // otherwise beat the ruler's 591.
    for (int y = int((PrintedMarker::kSheetTop + 0.08) / 0.0254 * kDpi); y < scan.rows; ++y) {  // below the marker
        int run = 0;
        for (int x = 0; x < scan.cols; ++x) {
            run = dark.at<unsigned char>(y, x) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest, MarkerSheetPdf::kRulerLength / 0.0254 * kDpi, 3);
}

// Printed "fit to page" (here at half size), the measured markers say the
// print is wrong and how to print it instead.
TEST_F(MarkerSheetPdfTest, FitToPagePrintIsReportedAsTheWrongSize) {
    cv::Mat scan = Print(1);
    ASSERT_FALSE(scan.empty());
    // 0.985 must pass and 0.94 must not, so the accepted shrinkage has to end between 1.5 % and 6
    // %.
    struct Case {
        double scale;
        bool right;
    } cases[] = {{1.0, true}, {0.985, true}, {0.5, false}, {0.94, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        cv::Mat printed(scan.size(), CV_8UC1, cv::Scalar(255)), small;
        // The page shrinks towards its top left corner while the resolution stays, so at 0.5 the
        // 0.15 m marker covers about 443 dots instead of 886. A scale above 1 would not fit the
        // rectangle copied to.
        cv::resize(scan, small, {}, c.scale, c.scale, cv::INTER_AREA);
        small.copyTo(printed(cv::Rect(0, 0, small.cols, small.rows)));
        PrintCheck::Result r = PrintCheck::Measure(ToFrame(printed), kDpi, Sheet());
        ASSERT_TRUE(r.found);
        EXPECT_NEAR(r.scale, c.scale, 0.01);
        if (c.right) {
            EXPECT_EQ(r.problem, "");
        } else {
            char expected[128];
            std::snprintf(expected, sizeof expected,
                          "the sheet was printed at %.0f %% of its size: print it at 100 %% (actual size)",
                          c.scale * 100);
            EXPECT_EQ(r.problem, expected);
        }
    }
}
