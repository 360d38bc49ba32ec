#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture downloaded over HTTP, decoded to RGBA8 with rows bottom-up (the
// engine's convention). `readable` false marks a texture whose pixels are for
// display only: callers do not read them, and a renderer may drop them once
// uploaded.
class WebTexture {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool readable = true;

    // PNG, JPEG, BMP, GIF (first frame), TGA...; nullptr with a reason on
    // anything else. Pictures above 16384 pixels on a side are refused.
    static std::shared_ptr<WebTexture> Decode(const std::string& bytes, bool readable, std::string* error = nullptr);
};
