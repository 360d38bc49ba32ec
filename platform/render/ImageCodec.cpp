#include "platform/render/ImageCodec.h"

#ifdef SKARVO_TURBOJPEG
#include <turbojpeg.h>
#endif

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Rows reordered top-down for the encoders, alpha dropped when asked.
std::vector<uint8_t> TopDown(int width, int height, int channels, const uint8_t* pixels, int outChannels) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * outChannels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * width * channels;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * width * outChannels;
        if (channels == outChannels) {
            std::memcpy(dst, src, static_cast<size_t>(width) * channels);
            continue;
        }
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < outChannels; ++c)
                dst[x * outChannels + c] = c < channels ? src[x * channels + c] : 255;
    }
    return out;
}

bool ValidSize(int width, int height, int channels) {
    return width > 0 && height > 0 && (channels == 3 || channels == 4) &&
           static_cast<long long>(width) * height * channels < INT_MAX;
}

}  // namespace

bool ImageCodec::Decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                        std::string* error) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "empty image data";
        return false;
    }
    int w = 0, h = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
        return false;
    }
    width = w;
    height = h;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + y * row, pixels + (h - 1 - y) * row, row);
    stbi_image_free(pixels);
    return true;
}

bool ImageCodec::DecodeFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
                            std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return Decode(bytes.data(), bytes.size(), width, height, rgba, error);
}

std::vector<uint8_t> ImageCodec::EncodePng(int width, int height, int channels, const uint8_t* pixels) {
    std::vector<uint8_t> out;
    if (!pixels || !ValidSize(width, height, channels)) return out;
    std::vector<uint8_t> rows = TopDown(width, height, channels, pixels, channels);
    stbi_write_png_to_func(&AppendBytes, &out, width, height, channels, rows.data(), width * channels);
    return out;
}

std::vector<uint8_t> ImageCodec::EncodeJpeg(int width, int height, int channels, const uint8_t* pixels, int quality) {
    std::vector<uint8_t> out;
    if (!pixels || !ValidSize(width, height, channels)) return out;
#ifdef SKARVO_TURBOJPEG
    // Reads the rows bottom-up itself, so no flipped copy is made.
    tjhandle handle = tjInitCompress();
    if (!handle) return out;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int format = channels == 4 ? TJPF_RGBA : TJPF_RGB;
    if (tjCompress2(handle, pixels, width, 0, height, format, &jpeg, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                    TJFLAG_BOTTOMUP) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
#else
    std::vector<uint8_t> rows = TopDown(width, height, channels, pixels, 3);
    stbi_write_jpg_to_func(&AppendBytes, &out, width, height, 3, rows.data(), std::clamp(quality, 1, 100));
#endif
    return out;
}

bool ImageCodec::ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ImageCodec::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ImageCodec::IsJpegPath(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return std::tolower(c);
    });
    auto endsWith = [&](const char* s) {
        size_t n = std::strlen(s);
        return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}
