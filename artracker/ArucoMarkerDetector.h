#pragma once
#include "platform/ar/IMarkerDetector.h"

// Square fiducial markers of one predefined dictionary, with sub-pixel
// corners and a planar-square pose solve.
class ArucoMarkerDetector : public IMarkerDetector {
public:
    explicit ArucoMarkerDetector(int dictionary = kDefaultDictionary);
    ~ArucoMarkerDetector() override;

    std::vector<MarkerObservation> Detect(const ArFrame& frame, const CameraIntrinsics& intrinsics,
                                          const SizeOf& sizeOf) override;

    // cv::aruco::DICT_4X4_50: few bits, large cells, reads from far away.
    static constexpr int kDefaultDictionary = 0;
    // Frames wider than this are searched at half size.
    static constexpr int kHalfSizeAbove = 960;
    // Frames a marker missed at half size is looked for at full size where it was.
    static constexpr int kSearchNearLastFrames = 15;

private:
    struct Impl;
    Impl* _impl;
};
