#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PNG and JPEG decoding (libpng, libjpeg-turbo: pictures come from the
// network) and encoding. Pixel rows
// run bottom-up throughout the engine (row 0 is the bottom of the picture), as
// textures and read-back frames do; files store them top-down.
class ImageCodec {
public:
    // RGBA8 pixels, rows bottom-up. False with a reason on a damaged or unknown
    // file, and on one larger than 16384 pixels a side or 32 M pixels.
    static bool Decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                       std::string* error = nullptr);
    static bool DecodeFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
                           std::string* error = nullptr);

    // `channels` 3 (RGB) or 4 (RGBA), rows bottom-up. Empty on bad arguments.
    static std::vector<uint8_t> EncodePng(int width, int height, int channels, const uint8_t* pixels);
    // EncodePng into a file; false when it cannot be written.
    static bool WritePngFile(const std::string& path, int width, int height, int channels, const uint8_t* pixels);
    // Quality 1..100; alpha is dropped.
    static std::vector<uint8_t> EncodeJpeg(int width, int height, int channels, const uint8_t* pixels,
                                           int quality = 90);

    static bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
    static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // ".jpg" / ".jpeg" (any case) choose JPEG; everything else PNG.
    static bool IsJpegPath(const std::string& path);
};
