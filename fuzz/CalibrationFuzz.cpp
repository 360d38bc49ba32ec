// Arbitrary text as the AR camera's calibration (the "arCalibration"
// setting's JSON). What reads is a usable calibration, and stays finite
// when scaled to another frame size.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ar/CameraIntrinsics.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CameraIntrinsics k;
    std::string error;
    if (!CameraIntrinsics::Parse(text, k, &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(k.Valid());
    const CameraIntrinsics scaled = k.ScaledTo(640, 480);
    Check(std::isfinite(scaled.fx) && std::isfinite(scaled.fy) && std::isfinite(scaled.cx) && std::isfinite(scaled.cy));
    return 0;
}
