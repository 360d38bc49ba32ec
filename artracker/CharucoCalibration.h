#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/ArFrame.h"
#include "platform/ar/CameraIntrinsics.h"

// A camera's intrinsics from views of a printed ChArUco board (a chessboard
// with a marker in each white square, so a partly seen board still counts).
class CharucoCalibration {
public:
    CharucoCalibration();
    ~CharucoCalibration();

    // Takes the view when enough of the board's corners are found in it.
    bool AddView(const ArFrame& frame);
    int views() const;
    // The calibration over the views taken, with its RMS reprojection error in pixels.
    bool Solve(CameraIntrinsics& out, double& rmsPixels, std::string& error) const;

    // The board to print, `pixelsPerSquare` a square, without margin: grey, row by row.
    static std::vector<std::uint8_t> DrawBoard(int pixelsPerSquare, int& width, int& height);
    // The same as a picture with a white margin of half a square.
    static bool WriteBoard(const std::string& path, int pixelsPerSquare, std::string& error);

    static constexpr int kSquaresX = 5, kSquaresY = 7;
    static constexpr double kSquare = 0.035, kMarker = 0.026;  // metres, as printed
    static constexpr int kMinCorners = 8, kMinViews = 5;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
