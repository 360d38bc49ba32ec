/*
 * Turns the bytes of an image file into an RGBA texture through stb_image. Cheap checks on length
 * and header come before the full decode, and each failure returns nullptr with its reason written
 * to the optional error string.
 */
#include "platform/net/WebTexture.h"

#include <cstring>

#include <stb_image.h>

std::shared_ptr<WebTexture> WebTexture::Decode(const std::string& bytes, bool readable, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<WebTexture> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("Empty image data");
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("Image data too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return fail("Unknown or damaged image format");
    // Checked from the header alone, before pixels are allocated; at the limit they take 1 GiB.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail("Image size out of range");
    // The final 4 forces RGBA output whatever the file holds; channels still reports the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        return fail(std::string("Image could not be decoded: ") + (why ? why : "unknown reason"));
    }
    auto tex = std::make_shared<WebTexture>();
    tex->width = w;
    tex->height = h;
    tex->readable = readable;
    tex->rgba.resize(static_cast<size_t>(w) * h * 4);
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)  // files run top-down
        std::memcpy(tex->rgba.data() + static_cast<size_t>(h - 1 - y) * row, pixels + static_cast<size_t>(y) * row,
                    row);
    stbi_image_free(pixels);
    return tex;
}
