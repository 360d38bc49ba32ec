#pragma once
#include <cstdint>
#include <string>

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
    // A recorded take: `frames` renders with seeds 1, 2, ... written as
    // folder/0000.png, 0001.png, ...; the image-sequence pattern of the take
    // (folder/%04d.png), empty when a frame cannot be written.
    std::string WriteTake(const std::string& folder, int frames) const;
};
