/*
 * Writes marker sheets as PNG pictures, reads them back with the tracker's own detector, and
 * compares side lengths and centres in pixels with the sizes and offsets asked for in metres. The
 * sheet's dots per inch over 0.0254 links the two units. One test covers plain markers, the other
 * a marker with squares beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/MarkerSheet.h"

// The printed sheet holds every marker at its size, readable by the tracker.
TEST(MarkerSheetTest, MarkersPrintAtTheirSizeAndReadBack) {
    auto path = std::filesystem::temp_directory_path() / ("markers-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(MarkerSheet::Write(path.string(), {{3, 0.05, "series 1", {}}, {4, 0.08, "3D mode", {}}}, error))
        << error;
    cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
    // The pixels are in memory by now, so deleting here leaves no file behind when a later check
    // fails.
    std::filesystem::remove(path);
    ASSERT_FALSE(sheet.empty());
    ArFrame frame;
    frame.width = sheet.cols;
    frame.height = sheet.rows;
    frame.grey.assign(sheet.datastart, sheet.dataend);
    ArucoMarkerDetector detector;
    auto found = detector.Detect(frame, CameraIntrinsics::FromFieldOfView(sheet.cols, sheet.rows, 45), nullptr);
    ASSERT_EQ(found.size(), 2u);
    for (const auto& o : found) {
        // Corners 0 and 1 are the ends of one side. For marker 3 that is 0.05 / 0.0254 = 1.97
        // inches, times the dots per inch.
        double expected = (o.id == 3 ? 0.05 : 0.08) / 0.0254 * MarkerSheet::kDotsPerInch;
        EXPECT_NEAR(Vector2::Distance(o.corners[0], o.corners[1]), expected, 2.0) << o.id;
    }
    EXPECT_FALSE(MarkerSheet::Write(path.string(), {{999, 0.05, "not in the dictionary", {}}}, error));
}

// A marker with squares beside it gets a page of its own, the squares where the tracker expects them.
TEST(MarkerSheetTest, BoardSquaresPrintAtTheirOffsets) {
    auto path = std::filesystem::temp_directory_path() / ("board-" + std::to_string(::getpid()) + ".png");
    std::string error;
    MarkerSheet::Entry e{0, 0.15, "series 1", {{10, 0.042f, -0.072f, -0.136f}, {12, 0.042f, 0.072f, -0.136f}}};
    ASSERT_TRUE(MarkerSheet::Write(path.string(), {e, {4, 0.05, "3D mode", {}}}, error)) << error;
    cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
    std::filesystem::remove(path);
    const double dotsPerMetre = MarkerSheet::kDotsPerInch / 0.0254;
    // Pages are stacked downwards in one picture, so the second page's rows start 0.297 m down.
    ASSERT_NEAR(sheet.rows, 2 * 0.297 * dotsPerMetre, 2);  // the board's page, then the other marker's
    ArFrame frame;
    frame.width = sheet.cols;
    frame.height = sheet.rows;
    frame.grey.assign(sheet.datastart, sheet.dataend);
    ArucoMarkerDetector detector;
    std::map<int, Vector2> centres;
    for (const auto& o : detector.Detect(frame, CameraIntrinsics::FromFieldOfView(sheet.cols, sheet.rows, 45), nullptr))
        centres[o.id] = (o.corners[0] + o.corners[1] + o.corners[2] + o.corners[3]) * 0.25f;
    // Checked before the lookups below, because indexing the map with an id that was not found
    // would quietly add an entry for it.
    ASSERT_EQ(centres.size(), 4u);
    EXPECT_NEAR(centres[0].x, 0.105 * dotsPerMetre, 2);
    EXPECT_NEAR(centres[0].y, PrintedMarker::kSheetTop * dotsPerMetre, 2);
    for (const BoardSquare& q : e.boardSquares) {
        EXPECT_NEAR(centres[q.markerId].x - centres[0].x, q.x * dotsPerMetre, 2) << q.markerId;
        // Offsets count y up the print but rows count downwards, hence the minus: y = -0.136 lies
        // 0.136 m further down the picture.
        EXPECT_NEAR(centres[q.markerId].y - centres[0].y, -q.y * dotsPerMetre, 2) << q.markerId;
    }
    EXPECT_GT(centres[4].y, 0.297 * dotsPerMetre);
}
