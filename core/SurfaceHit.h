#pragma once
#include "platform/math/Vector2.h"

namespace StandardConfigurator {

// Where a ray meets a surface's plane, in the surface's 2D frame.
struct SurfaceHit {
    bool inBounds = false;
    Vector2 pointUnclamped;
    Vector2 pointClamped;
    float enter = 0;
};

}  // namespace StandardConfigurator
