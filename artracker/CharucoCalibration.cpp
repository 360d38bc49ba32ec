/*
 * Gathers chessboard corners from camera frames and computes the camera's intrinsics from them.
 * AddView finds the board's markers, derives the corners between them and keeps one set per
 * accepted frame; Solve runs on the sets kept so far. Drawing builds a fresh Impl, so the printed
 * board has the same layout as the one searched for.
 */
#include "artracker/CharucoCalibration.h"

#include <opencv2/aruco/charuco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "platform/system/ReachProbe.h"

struct CharucoCalibration::Impl {
    // A dictionary apart from the tracker's markers, so a board in view is never taken for one.
    cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_5X5_100);
    // Built from `dictionary`, which must therefore stay declared before it.
    cv::Ptr<cv::aruco::CharucoBoard> board =
        cv::aruco::CharucoBoard::create(kSquaresX, kSquaresY, float(kSquare), float(kMarker), dictionary);
    // Parallel lists: entry i of both belongs to the same view.
    std::vector<cv::Mat> corners, ids;
    cv::Size size;
};

CharucoCalibration::CharucoCalibration() : _impl(std::make_unique<Impl>()) {
}
// Defined here because unique_ptr needs the complete Impl to delete it.
CharucoCalibration::~CharucoCalibration() = default;

int CharucoCalibration::views() const {
    return int(_impl->corners.size());
}

bool CharucoCalibration::AddView(const ArFrame& frame) {
    SKARVO_REACHED("CharucoCalibration");
    // The matrix below reads width * height bytes straight from the frame's buffer, so the length
    // must match exactly. The cast keeps the product out of int range trouble.
    if (frame.Empty() || frame.grey.size() != size_t(frame.width) * frame.height) return false;
    // One calibration covers one image size; the first accepted view fixes it.
    if (!_impl->corners.empty() && cv::Size(frame.width, frame.height) != _impl->size) return false;
    cv::Mat grey(frame.height, frame.width, CV_8UC1, const_cast<std::uint8_t*>(frame.grey.data()));
    std::vector<std::vector<cv::Point2f>> markerCorners;
    std::vector<int> markerIds;
    cv::aruco::detectMarkers(grey, _impl->dictionary, markerCorners, markerIds);
    if (markerIds.size() < 4) return false;
    cv::Mat corners, ids;
    cv::aruco::interpolateCornersCharuco(markerCorners, markerIds, grey, _impl->board, corners, ids);
    // One row per corner found. The 5 x 7 board has 4 * 6 = 24 inner corners, so a third of them
    // is enough.
    if (ids.rows < kMinCorners) return false;
    _impl->corners.push_back(corners);
    _impl->ids.push_back(ids);
    _impl->size = {frame.width, frame.height};
    return true;
}

bool CharucoCalibration::Solve(CameraIntrinsics& out, double& rmsPixels, std::string& error) const {
    if (views() < kMinViews) {
        error =
            "the board was seen in " + std::to_string(views()) + " views; " + std::to_string(kMinViews) + " are needed";
        return false;
    }
    cv::Mat k, distortion;
    try {
        // k3 stays 0: a handful of hand-held views overfits it.
        rmsPixels = cv::aruco::calibrateCameraCharuco(_impl->corners, _impl->ids, _impl->board, _impl->size, k,
                                                      distortion, cv::noArray(), cv::noArray(), cv::CALIB_FIX_K3);
    } catch (const cv::Exception& e) {
        error = std::string("the calibration failed: ") + e.what();
        return false;
    }
    // Filled before the plausibility check, so `out` may be changed even when the result is false.
    out.width = _impl->size.width;
    out.height = _impl->size.height;
    out.fx = k.at<double>(0, 0);
    out.fy = k.at<double>(1, 1);
    out.cx = k.at<double>(0, 2);
    out.cy = k.at<double>(1, 2);
    for (int i = 0; i < 5 && i < int(distortion.total()); ++i)
        out.distortion[size_t(i)] = distortion.at<double>(i);
    error = CameraIntrinsics::Implausible(out);
    return error.empty();
}

std::vector<std::uint8_t> CharucoCalibration::DrawBoard(int pixelsPerSquare, int& width, int& height) {
    Impl impl;
    cv::Mat image;
    impl.board->draw(cv::Size(kSquaresX * pixelsPerSquare, kSquaresY * pixelsPerSquare), image, 0, 1);
    // The range copied below would include any padding between rows; a clone is packed, giving
    // exactly width * height bytes.
    if (!image.isContinuous()) image = image.clone();
    width = image.cols;
    height = image.rows;
    return std::vector<std::uint8_t>(image.datastart, image.dataend);
}

bool CharucoCalibration::WriteBoard(const std::string& path, int pixelsPerSquare, std::string& error) {
    Impl impl;
    // At 100 pixels a square the margin is 50 and the picture 600 x 800.
    const int margin = pixelsPerSquare / 2;
    cv::Mat image;
    impl.board->draw(cv::Size(kSquaresX * pixelsPerSquare + 2 * margin, kSquaresY * pixelsPerSquare + 2 * margin),
                     image, margin, 1);
    try {
        // A failed write shows up as false or as an exception; both end in the message below.
        if (cv::imwrite(path, image)) return true;
    } catch (const cv::Exception&) {
    }
    error = "cannot write " + path;
    return false;
}
