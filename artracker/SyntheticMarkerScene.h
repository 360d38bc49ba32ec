#pragma once
#include <cstdint>

#include "platform/ar/ArFrame.h"
#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/MarkerPose.h"

// Renders a printed marker (with its white quiet zone) into a camera frame
// at a known pose, the way a camera would see it: perspective warp, blur,
// sensor noise and optionally a blob covering part of one corner.
struct SyntheticMarkerScene {
    CameraIntrinsics intrinsics = CameraIntrinsics::FromFieldOfView(1280, 720, CameraIntrinsics::kDefaultVerticalFov);
    int markerId = 0;
    double markerSize = 0.15;  // metres, black edge to black edge
    MarkerPose pose;
    double blurSigma = 1.0;   // pixels
    double noiseSigma = 4.0;  // grey levels
    bool occludeCorner = false;
    std::uint32_t seed = 1;

    ArFrame Render() const;
    // A frame of the same background without any marker.
    ArFrame RenderEmpty() const;
};
