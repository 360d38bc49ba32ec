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

    bool Empty() const { return width <= 0 || height <= 0 || grey.size() != std::size_t(width) * std::size_t(height); }
};
