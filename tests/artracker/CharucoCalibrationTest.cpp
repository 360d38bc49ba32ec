/*
 * Writes the calibration board to an image, renders views of it through a known camera and checks
 * that solving recovers that camera. Views that must be refused come first, so that the failing
 * Solve also proves they were not counted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "artracker/CharucoCalibration.h"
#include "support/CharucoViews.h"

// A dozen views of the printed board give back the camera they were taken with.
TEST(CharucoCalibrationTest, ViewsOfTheBoardGiveBackTheCamera) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("charuco-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    // WriteBoard and every rendered view must be given the same value, or the views would misjudge
    // the scale of the board image.
    const int pps = 120;
    ASSERT_TRUE(CharucoCalibration::WriteBoard(path, pps, error)) << error;
    cv::Mat board = cv::imread(path, cv::IMREAD_GRAYSCALE);
    std::filesystem::remove(path);
    ASSERT_FALSE(board.empty());

    // The centre column 655 is 15 pixels from the middle of a 1280 wide picture, so an answer that
    // merely assumed 640 would miss the tolerance of 10.
    const cv::Matx33d k(1000, 0, 655, 0, 1000, 350, 0, 0, 1);
    CharucoCalibration calibration;
    EXPECT_FALSE(
        calibration.AddView(CharucoViews::View(board, pps, k, CharucoViews::Rotation(80, 0), {0, 0, 0.6})));  // edge on
    ArFrame empty;
    empty.width = 1280;
    empty.height = 720;
    empty.grey.assign(1280 * 720, 110);
    EXPECT_FALSE(calibration.AddView(empty));
    CameraIntrinsics found;
    double rms = 0;
    EXPECT_FALSE(calibration.Solve(found, rms, error));
    EXPECT_EQ(error, "the board was seen in 0 views; 5 are needed");

    // Tilted both ways about two axes, because views of a flat board seen only head-on cannot
    // separate focal length from distance.
    const double tilts[][2] = {{0, 0},    {25, 0},   {-25, 0},   {0, 25},  {0, -25},  {20, 20},
                               {-20, 20}, {20, -20}, {-20, -20}, {35, 10}, {10, -35}, {-30, -10}};
    int taken = 0;
    for (size_t i = 0; i < std::size(tilts); ++i) {
        // Moves the board sideways by up to 4 cm and steps its distance through 0.55, 0.57, 0.59
        // and 0.61 m.
        const cv::Vec3d shift(0.04 * std::sin(double(i)), 0.03 * std::cos(double(i)), 0.55 + 0.02 * double(i % 4));
        taken += calibration.AddView(
            CharucoViews::View(board, pps, k, CharucoViews::Rotation(tilts[i][0], tilts[i][1]), shift));
    }
    // Two of the twelve views may be refused without failing the test.
    EXPECT_GE(taken, 10);
    ASSERT_TRUE(calibration.Solve(found, rms, error)) << error;
    EXPECT_EQ(found.width, 1280);
    EXPECT_NEAR(found.fx, 1000, 20);
    EXPECT_NEAR(found.fy, 1000, 20);
    EXPECT_NEAR(found.cx, 655, 10);
    EXPECT_NEAR(found.cy, 350, 10);
    EXPECT_LT(rms, 1.0);
}
