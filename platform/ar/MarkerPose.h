#pragma once
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// A marker's pose in the camera's frame as vision code counts it: x right,
// y down, z forward, metres. The marker's own frame has x to its right, y up
// its printed face and z out of the paper towards the viewer.
struct MarkerPose {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};
