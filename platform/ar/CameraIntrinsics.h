#pragma once
#include <array>
#include <string>

// Pinhole camera model in pixels, with OpenCV's five distortion terms.
struct CameraIntrinsics {
    int width = 0;
    int height = 0;
    double fx = 0, fy = 0, cx = 0, cy = 0;
    std::array<double, 5> distortion{};  // k1 k2 p1 p2 k3

    bool Valid() const { return width > 0 && height > 0 && fx > 0 && fy > 0; }

    // Square pixels, centred principal point, no distortion.
    static CameraIntrinsics FromFieldOfView(int width, int height, double verticalFovDegrees);
    // A calibration for another resolution of the same sensor (same aspect).
    CameraIntrinsics ScaledTo(int newWidth, int newHeight) const;
    // JSON: {"width","height","fx","fy","cx","cy","distortion":[k1,k2,p1,p2,k3]}.
    static bool LoadFile(const std::string& path, CameraIntrinsics& out, std::string* error = nullptr);
    static bool Parse(const std::string& text, CameraIntrinsics& out, std::string* error = nullptr);
    // A setting's value: that JSON inline when it starts with '{', else the path of such a file.
    static bool FromSetting(const std::string& value, CameraIntrinsics& out, std::string* error = nullptr);

    // Why these values cannot be a real camera (focal lengths far from the
    // image width, distortion terms out of range), or empty.
    static std::string Implausible(const CameraIntrinsics& k);

    static constexpr double kDefaultVerticalFov = 45.0;
    static constexpr double kMinFocalPerWidth = 0.1, kMaxFocalPerWidth = 10;
    static constexpr double kMaxDistortion = 10;
};
