/*
 * Renders synthetic camera pictures of the calibration board, so that a calibration can be
 * compared with the camera matrix that made them. WriteTake writes the board image once, reads it
 * back as grey, and passes it with a tilt and a shift per picture to View, which warps it into a
 * 1280x720 frame. No lens distortion is applied. An empty string from WriteTake means a file could
 * not be written; pictures already saved stay in the folder.
 */
#pragma once
// Views of the printed calibration board through a known pinhole camera, for tests.
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "artracker/CharucoCalibration.h"
#include "platform/ar/ArFrame.h"

namespace CharucoViews {
inline cv::Matx33d Rotation(double xDegrees, double yDegrees) {
    const double a = xDegrees * M_PI / 180, b = yDegrees * M_PI / 180;
    cv::Matx33d rx(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
    cv::Matx33d ry(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
    return rx * ry;
}

// The printed board seen by a pinhole camera `k` from a tilted pose, on a grey background.
inline ArFrame View(const cv::Mat& board, int pixelsPerSquare, const cv::Matx33d& k, const cv::Matx33d& r,
                    const cv::Vec3d& shift) {
    const double metresPerPixel = CharucoCalibration::kSquare / pixelsPerSquare;
    const cv::Vec3d centre(board.cols * metresPerPixel / 2, board.rows * metresPerPixel / 2, 0);
    // Turns the board about its own centre: r * centre + t equals shift, so shift is where the
    // centre lands in camera space, in metres.
    const cv::Vec3d t = shift - r * centre;
    // Board points have z = 0, so the rotation's third column drops out and the pose becomes a 3x3
    // homography.
    cv::Matx33d plane(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    cv::Matx33d toMetres(metresPerPixel, 0, 0, 0, metresPerPixel, 0, 0, 0, 1);
    cv::Mat view;
    cv::warpPerspective(board, view, cv::Mat(k * plane * toMetres), cv::Size(1280, 720), cv::INTER_AREA,
                        cv::BORDER_CONSTANT, cv::Scalar(110));
    ArFrame frame;
    frame.width = view.cols;
    frame.height = view.rows;
    // Copying the whole range works because warpPerspective has just allocated view, with no gaps
    // between rows.
    frame.grey.assign(view.datastart, view.dataend);
    return frame;
}

// A dozen views from around the board as an image sequence in `folder`; its pattern.
inline std::string WriteTake(const std::string& folder, const cv::Matx33d& k) {
    const int pps = 120;
    const std::string boardPath = folder + "/board.png";
    std::string error;
    if (!CharucoCalibration::WriteBoard(boardPath, pps, error)) return {};
    cv::Mat board = cv::imread(boardPath, cv::IMREAD_GRAYSCALE);
    const double tilts[][2] = {{0, 0},    {25, 0},   {-25, 0},   {0, 25},  {0, -25},  {20, 20},
                               {-20, 20}, {20, -20}, {-20, -20}, {35, 10}, {10, -35}, {-30, -10}};
    for (size_t i = 0; i < std::size(tilts); ++i) {
        // Depth cycles through 0.50, 0.52, 0.54 and 0.56 m; i = 5 gives 0.52.
        const cv::Vec3d shift(0.04 * std::sin(double(i)), 0.03 * std::cos(double(i)), 0.5 + 0.02 * double(i % 4));
        ArFrame f = View(board, pps, k, Rotation(tilts[i][0], tilts[i][1]), shift);
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", int(i));
        if (!cv::imwrite(folder + name, cv::Mat(f.height, f.width, CV_8UC1, f.grey.data()))) return {};
    }
    return folder + "/%04d.png";
}
}  // namespace CharucoViews
