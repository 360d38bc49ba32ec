#pragma once
#include <functional>
#include <vector>

#include "platform/ar/ArFrame.h"
#include "platform/ar/BoardSquare.h"
#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/MarkerObservation.h"

// Finds markers in a grey frame and, for those with a known printed size,
// their pose.
class IMarkerDetector {
public:
    // Printed edge length in metres of marker `id`, or <= 0 when unknown (no pose).
    using SizeOf = std::function<double(int id)>;

    virtual ~IMarkerDetector() = default;
    // Squares printed on marker `id`'s sheet: the pose of `id` comes from all of them in view.
    virtual void SetBoard(int id, const std::vector<BoardSquare>& squares) {}
    virtual std::vector<MarkerObservation> Detect(const ArFrame& frame, const CameraIntrinsics& intrinsics,
                                                  const SizeOf& sizeOf) = 0;
};
