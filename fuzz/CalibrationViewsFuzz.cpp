// Arbitrary bytes as camera frames shown to the calibration: each view is
// taken or refused, and solving over what was taken fails with a reason or
// gives a plausible camera.
#include <cstdint>
#include <string>

#include "artracker/CharucoCalibration.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    CharucoCalibration calibration;
    const int width = 16 + data[0] % 200, height = 16 + data[1] % 200, views = 1 + data[2] % 6;
    size_t at = 3;
    for (int v = 0; v < views; ++v) {
        ArFrame frame;
        frame.width = width;
        frame.height = height;
        frame.grey.resize(size_t(width) * height);
        for (uint8_t& p : frame.grey)
            p = size > 3 ? data[3 + at++ % (size - 3)] : 0;
        calibration.AddView(frame);
    }
    CameraIntrinsics k;
    double rms = 0;
    std::string error;
    if (calibration.Solve(k, rms, error))
        Check(CameraIntrinsics::Implausible(k).empty());
    else
        Check(!error.empty());
    return 0;
}
