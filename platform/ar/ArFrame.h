#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One camera frame: grey for the tracker, RGB (optional) for the video background.
struct ArFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // width * height
    std::vector<std::uint8_t> rgb;   // width * height * 3, or empty
    double time = -1;                // seconds into the source; < 0 when it does not say

    // Frames past the limits of network pictures are refused by every source.
    static constexpr int kMaxSide = 16384;
    static constexpr long long kMaxPixels = 32LL * 1024 * 1024;
    static bool WithinLimits(long long w, long long h) {
        return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
    }

    bool Empty() const { return width <= 0 || height <= 0 || grey.size() != std::size_t(width) * std::size_t(height); }
};
