#pragma once
#include <opencv2/core/types.hpp>
#include <vector>

#include "platform/ar/IMarkerDetector.h"

// Square fiducial markers of one predefined dictionary, with sub-pixel
// corners and a planar-square pose solve.
class ArucoMarkerDetector : public IMarkerDetector {
public:
    explicit ArucoMarkerDetector(int dictionary = kDefaultDictionary);
    ~ArucoMarkerDetector() override;

    std::vector<MarkerObservation> Detect(const ArFrame& frame, const CameraIntrinsics& intrinsics,
                                          const SizeOf& sizeOf) override;
    void SetBoard(int id, const std::vector<BoardSquare>& squares) override;

    // cv::aruco::DICT_4X4_50: few bits, large cells, reads from far away.
    static constexpr int kDefaultDictionary = 0;
    // Frames wider than this are searched at half size.
    static constexpr int kHalfSizeAbove = 960;
    // Frames a marker missed at half size is looked for at full size where it was.
    static constexpr int kSearchNearLastFrames = 15;
    // How long a sheet out of sight is followed by optical flow from its last corners.
    static constexpr double kFollowSeconds = 0.5;
    // Smaller squares of a sheet count only while its marker is out of sight.
    static constexpr double kMinBoardSquarePixels = 40;
    // A pose whose corners fit worse than this share of the marker's width is dropped.
    static constexpr double kMaxFitErrorPerPixel = 0.02;

    // One sheet's points in one frame: on the paper (the sheet marker's frame) and in the picture.
    struct Points {
        std::vector<cv::Point3f> object;
        std::vector<cv::Point2f> image;
        std::vector<cv::Point2f> sheetCorners;  // the sheet marker's own, when it was found
        int squares = 0;
    };

private:
    struct Impl;
    Impl* _impl;
};
