// Arbitrary camera frames through the marker detector and its pose solve.
// Byte 0: bit 0 starts from a printed marker on white (so the pose solve is
// reached), bit 1 adds lens distortion; bytes 1 and 2 give the frame's size.
// The rest paints the frame: over a marker as (offset, offset, grey) pixel
// edits, else as the grey pixels themselves, repeated.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "artracker/ArucoMarkerDetector.h"
#include "artracker/MarkerImage.h"
#include "platform/ar/ArFrame.h"
#include "platform/ar/CameraIntrinsics.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

ArFrame Frame(const uint8_t* data, size_t size) {
    ArFrame frame;
    frame.width = 16 + (data[1] % 64) * 4;
    frame.height = 16 + (data[2] % 64) * 4;
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    const uint8_t* paint = data + 3;
    const size_t painted = size - 3;
    if (data[0] & 1) {
        frame.grey.assign(pixels, 255);
        const int side = std::min(frame.width, frame.height) / 2;
        const MarkerImage marker = MarkerImage::Draw((data[0] >> 2) % 50, side);
        const int left = (frame.width - marker.size) / 2, top = (frame.height - marker.size) / 2;
        for (int y = 0; y < marker.size; ++y)
            for (int x = 0; x < marker.size; ++x)
                frame.grey[(top + y) * frame.width + left + x] = marker.grey[y * marker.size + x];
        for (size_t i = 0; i + 2 < painted; i += 3)
            frame.grey[(static_cast<size_t>(paint[i]) << 8 | paint[i + 1]) * 7 % pixels] = paint[i + 2];
    } else {
        frame.grey.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            frame.grey[i] = painted ? paint[i % painted] : 0;
    }
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ArucoMarkerDetector detector;
    if (size < 3) return 0;
    const ArFrame frame = Frame(data, size);
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(frame.width, frame.height, 45);
    if (data[0] & 2) k.distortion = {0.2, -0.1, 0.001, 0.001, 0.02};
    for (const MarkerObservation& o : detector.Detect(frame, k, [](int) { return 0.1; })) {
        if (!o.hasPose) continue;
        Check(std::isfinite(o.reprojectionError));
    }
    return 0;
}
