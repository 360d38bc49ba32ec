#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Renders one frame of the current world off-screen and reads it back:
// screenshots for files, mails and tests.
class FrameCapture {
public:
    // RGBA8 pixels, rows bottom-up. Screen::width/height are set to the size
    // while rendering, so cameras and widgets lay out for it; they are restored after.
    static bool Capture(int width, int height, std::vector<uint8_t>& rgba);
    // PNG, or JPEG for a ".jpg"/".jpeg" path. False with a reason in `error`.
    static bool SaveToFile(const std::string& path, int width, int height, std::string& error, int jpegQuality = 92);
};
