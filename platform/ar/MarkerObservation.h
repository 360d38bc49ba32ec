#pragma once
#include <array>

#include "platform/ar/MarkerPose.h"
#include "platform/math/Vector2.h"

// One marker found in one frame.
struct MarkerObservation {
    int id = -1;
    std::array<Vector2, 4> corners{};  // pixels: top-left, top-right, bottom-right, bottom-left of the print
    bool hasPose = false;
    MarkerPose pose;
    float reprojectionError = 0;  // RMS over the four corners, pixels
    // A flat square seen from afar fits two poses about equally well (tilted
    // towards or away from the camera); the other one, when it was found.
    bool hasAlternative = false;
    MarkerPose alternative;
    float alternativeError = 0;
};
