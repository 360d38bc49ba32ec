#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ar/ArFrame.h"
#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/MarkerPose.h"

// Camera footage of a printed sheet lying on a floor, made the way a camera
// sees it and independent of the tracker's own code: the sheet's picture is
// laid into a photo-like scene by the plane's homography (supersampled),
// then lens distortion, hand-held sway, fingers, motion blur, shading,
// sensor noise and JPEG. Every frame comes with the true pose.
namespace Footage {

// A square printed on the sheet, in the main marker's frame (metres; x to the
// right, y up the print, centre of the main marker at the origin).
struct Square {
    int id = 0;
    double size = 0.15;
    double x = 0, y = 0;
};

struct Sheet {
    double width = 0.210, height = 0.297;  // the paper, A4 portrait
    double centreX = 0, centreY = -0.045;  // the paper's centre in the marker frame
    std::vector<Square> squares{{0, 0.15, 0, 0}};
};

// A finger lying on the paper from `fromX, fromY` to its tip at `toX, toY`
// (marker frame, metres), `width` thick.
struct Finger {
    double fromX, fromY, toX, toY, width = 0.018;
};

struct Take {
    std::string name;
    CameraIntrinsics camera = CameraIntrinsics::FromFieldOfView(1280, 720, 45);  // the real lens
    Sheet sheet;
    int frames = 30;
    double fps = 30;
    // Where the camera stands: distance to the marker centre, elevation above
    // the floor, azimuth from straight in front of the print (degrees).
    double distance = 0.8, elevation = 50, azimuth = 0;
    double roll = 0;            // degrees
    double swayMetres = 0.01;   // hand-held drift amplitude
    double swayDegrees = 1.0;   // hand-held turn amplitude
    double aimX = 0, aimY = 0;  // the point looked at, marker frame
    double blurPixels = 0;      // motion blur length along the sway
    double noise = 2.0;         // sensor noise at mid grey, grey levels
    double exposure = 1.0;      // brightness gain
    int jpegQuality = 85;       // 0: none
    std::vector<Finger> fingers;
    std::uint32_t seed = 1;

    // The distance at which the main marker is about `pixels` wide.
    double DistanceFor(double pixels) const;
};

struct Frame {
    ArFrame image;
    MarkerPose truth;                 // the main marker in the camera
    std::array<double, 8> corners{};  // its true corners in pixels (x, y) x 4, detection order
};

std::vector<Frame> Render(const Take& take);

}  // namespace Footage
