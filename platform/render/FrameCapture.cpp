/*
 * Draws a frame at a requested size into a temporary render target, reads the pixels back and can
 * encode them to a file, swapping the global Screen size meanwhile.
 */
#include "platform/render/FrameCapture.h"

#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTarget.h"
#include "platform/window/Screen.h"

bool FrameCapture::Capture(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    int oldW = Screen::width(), oldH = Screen::height();
    float dpi = Screen::dpi();
    Screen::Set(width, height, dpi);
    RenderTarget target(width, height);
    Graphics::RenderFrame(&target);
    bool ok = target.ReadPixels(rgba);
    // Comes before the return of the read result, so a failed read restores the size too.
    Screen::Set(oldW, oldH, dpi);
    return ok;
}

bool FrameCapture::SaveToFile(const std::string& path, int width, int height, std::string& error, int jpegQuality) {
    std::vector<uint8_t> rgba;
    if (!Capture(width, height, rgba)) {
        error = "nothing could be rendered";
        return false;
    }
    if (!ImageCodec::IsJpegPath(path)) {
        if (ImageCodec::WritePngFile(path, width, height, 4, rgba.data())) return true;
        error = "cannot write " + path;
        return false;
    }
    // Encoding in memory first means a failed encode never touches the file and gets its own error
    // text. The quality applies to this branch only.
    std::vector<uint8_t> bytes = ImageCodec::EncodeJpeg(width, height, 4, rgba.data(), jpegQuality);
    if (bytes.empty()) {
        error = "encoding failed";
        return false;
    }
    if (!ImageCodec::WriteFile(path, bytes)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
