#pragma once

#include <cstdint>
#include <string>

// Small placeholder pictures (logos, splash, gallery thumbnails) drawn at
// seed time, so the demo needs no binary files in the repository.
class PictureGenerator {
public:
    struct Layout {
        int width = 64;
        int height = 64;
        uint32_t background = 0xFFFFFF;  // 0xRRGGBB
        uint32_t accent = 0x000000;
        std::string pattern;  // band, frame, mark, modules, stripes, checker
    };

    // PNG bytes; empty when the size is out of range.
    static std::string Png(const Layout& layout);
    // "#RRGGBB" to 0xRRGGBB; false when malformed.
    static bool ParseColour(const std::string& text, uint32_t& out);
};
