/*
 * Writes a sheet with two markers, reads the picture back and lets the detector find them, so that
 * both identity and printed size are checked. A marker id outside the dictionary must make the
 * writing fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/MarkerSheet.h"

// The printed sheet holds every marker at its size, readable by the tracker.
TEST(MarkerSheetTest, MarkersPrintAtTheirSizeAndReadBack) {
    auto path = std::filesystem::temp_directory_path() / ("markers-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(MarkerSheet::Write(path.string(), {{3, 0.05, "series 1"}, {4, 0.08, "3D mode"}}, error)) << error;
    cv::Mat sheet = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
    // The picture is already decoded in memory, so the file can go before any check ends the test.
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
        // Metres become inches and then dots: 0.05 / 0.0254 is about 1.97 inches, times the dots
        // per inch.
        double expected = (o.id == 3 ? 0.05 : 0.08) / 0.0254 * MarkerSheet::kDotsPerInch;
        EXPECT_NEAR(Vector2::Distance(o.corners[0], o.corners[1]), expected, 2.0) << o.id;
    }
    EXPECT_FALSE(MarkerSheet::Write(path.string(), {{999, 0.05, "not in the dictionary"}}, error));
}
