#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "artracker/CharucoCalibration.h"

namespace {
cv::Matx33d Rotation(double xDegrees, double yDegrees) {
    const double a = xDegrees * M_PI / 180, b = yDegrees * M_PI / 180;
    cv::Matx33d rx(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
    cv::Matx33d ry(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
    return rx * ry;
}

// The printed board seen by a pinhole camera `k` from a tilted pose, on a grey background.
ArFrame View(const cv::Mat& board, int pixelsPerSquare, const cv::Matx33d& k, const cv::Matx33d& r,
             const cv::Vec3d& shift) {
    const double metresPerPixel = CharucoCalibration::kSquare / pixelsPerSquare;
    const cv::Vec3d centre(board.cols * metresPerPixel / 2, board.rows * metresPerPixel / 2, 0);
    const cv::Vec3d t = shift - r * centre;
    cv::Matx33d plane(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    cv::Matx33d toMetres(metresPerPixel, 0, 0, 0, metresPerPixel, 0, 0, 0, 1);
    cv::Mat view;
    cv::warpPerspective(board, view, cv::Mat(k * plane * toMetres), cv::Size(1280, 720), cv::INTER_AREA,
                        cv::BORDER_CONSTANT, cv::Scalar(110));
    ArFrame frame;
    frame.width = view.cols;
    frame.height = view.rows;
    frame.grey.assign(view.datastart, view.dataend);
    return frame;
}
}  // namespace

// A dozen views of the printed board give back the camera they were taken with.
TEST(CharucoCalibrationTest, ViewsOfTheBoardGiveBackTheCamera) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("charuco-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    const int pps = 120;
    ASSERT_TRUE(CharucoCalibration::WriteBoard(path, pps, error)) << error;
    cv::Mat board = cv::imread(path, cv::IMREAD_GRAYSCALE);
    std::filesystem::remove(path);
    ASSERT_FALSE(board.empty());

    const cv::Matx33d k(1000, 0, 655, 0, 1000, 350, 0, 0, 1);
    CharucoCalibration calibration;
    EXPECT_FALSE(calibration.AddView(View(board, pps, k, Rotation(80, 0), {0, 0, 0.6})));  // edge on
    ArFrame empty;
    empty.width = 1280;
    empty.height = 720;
    empty.grey.assign(1280 * 720, 110);
    EXPECT_FALSE(calibration.AddView(empty));
    CameraIntrinsics found;
    double rms = 0;
    EXPECT_FALSE(calibration.Solve(found, rms, error));
    EXPECT_EQ(error, "the board was seen in 0 views; 5 are needed");

    const double tilts[][2] = {{0, 0},    {25, 0},   {-25, 0},   {0, 25},  {0, -25},  {20, 20},
                               {-20, 20}, {20, -20}, {-20, -20}, {35, 10}, {10, -35}, {-30, -10}};
    int taken = 0;
    for (size_t i = 0; i < std::size(tilts); ++i) {
        const cv::Vec3d shift(0.04 * std::sin(double(i)), 0.03 * std::cos(double(i)), 0.55 + 0.02 * double(i % 4));
        taken += calibration.AddView(View(board, pps, k, Rotation(tilts[i][0], tilts[i][1]), shift));
    }
    EXPECT_GE(taken, 10);
    ASSERT_TRUE(calibration.Solve(found, rms, error)) << error;
    EXPECT_EQ(found.width, 1280);
    EXPECT_NEAR(found.fx, 1000, 20);
    EXPECT_NEAR(found.fy, 1000, 20);
    EXPECT_NEAR(found.cx, 655, 10);
    EXPECT_NEAR(found.cy, 350, 10);
    EXPECT_LT(rms, 1.0);
}
