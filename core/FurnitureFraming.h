#pragma once
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"

namespace StandardConfigurator {

// Where a perspective camera looking along fixed axes stands so that boxes fill
// a part of its view: as close as it can while every corner falls inside
// that part, centred in it.
class FurnitureFraming {
public:
    struct View {
        Vector3 forward, right, up;
        float fieldOfView = 60;  // vertical, degrees
        float aspect = 1;        // width over height
        // The part of the view to fill, as fractions of its width and height from the bottom-left.
        Rect free{0, 0, 1, 1};
        float nearClip = 0.05f;
    };

    // The camera's position; false with no boxes or no room in `free`.
    static bool Fit(const std::vector<Bounds>& boxes, const View& view, Vector3& eye, float& depth);
};

}  // namespace StandardConfigurator
