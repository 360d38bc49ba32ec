#pragma once
#include <cstdint>
#include <vector>

// A marker's printable picture: black cells with a one-cell black border,
// `pixels` square, no quiet zone.
struct MarkerImage {
    int size = 0;
    std::vector<std::uint8_t> grey;

    static MarkerImage Draw(int markerId, int pixels, int dictionary = 0);
};
