/*
 * Converts between PNG or JPEG bytes and bottom-up pixel rows, in memory or through files. Decode
 * picks the decoder from the leading bytes, not from a file name, and the size in the header must
 * be accepted before pixel memory is allocated. Encoders check their arguments first, then flip
 * the rows to the top-down order of the formats. SKARVO_NATIVE_CODECS selects libpng and
 * libjpeg-turbo for decoding and libjpeg-turbo for JPEG encoding; PNG encoding uses stb in both
 * builds.
 */
#include "platform/render/ImageCodec.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

#include <stb_image.h>
#include <stb_image_write.h>
#ifdef SKARVO_NATIVE_CODECS
#include <png.h>
#include <turbojpeg.h>
#endif

#include "platform/system/ReachProbe.h"

namespace {

// Larger pictures are refused before any pixel memory is taken: a header
// from the network may claim any size.
constexpr int kMaxSide = 16384;
// 33,554,432 pixels, or 128 MiB as RGBA. A 16384 x 2048 picture just fits, while 16384 x 16384
// passes the side limit and fails here.
constexpr long long kMaxPixels = 32LL * 1024 * 1024;

// Output callback for the stb writers. It appends, since a writer may deliver one picture in
// several pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

#ifndef SKARVO_NATIVE_CODECS
// Rows reordered top-down for the encoders, alpha dropped when asked.
std::vector<uint8_t> TopDown(int width, int height, int channels, const uint8_t* pixels, int outChannels) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * outChannels);
    for (int y = 0; y < height; ++y) {
        // Output row 0 comes from the last input row: with height 3, the rows are read as 2, 1, 0.
        const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * width * channels;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * width * outChannels;
        if (channels == outChannels) {
            std::memcpy(dst, src, static_cast<size_t>(width) * channels);
            continue;
        }
        // Channel counts differ, so pixels are copied one by one: going from 4 to 3 skips the
        // alpha byte, and a channel the source lacks becomes 255.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < outChannels; ++c)
                dst[x * outChannels + c] = c < channels ? src[x * channels + c] : 255;
    }
    return out;
}
#endif

// The encoders take int sizes and strides, so the whole picture must stay below INT_MAX bytes. For
// example, 30000 x 20000 RGBA needs 2.4 billion bytes and is refused.
bool ValidSize(int width, int height, int channels) {
    return width > 0 && height > 0 && (channels == 3 || channels == 4) &&
           static_cast<long long>(width) * height * channels < INT_MAX;
}

// Returns false so that callers can report and leave in one statement; a null error means the
// caller does not want the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Takes long long so that libpng's unsigned 32-bit sizes arrive unchanged. The side checks come
// before the product, which is therefore computed only for sides up to 16384.
bool AcceptableSize(long long width, long long height, std::string* error) {
    if (width <= 0 || height <= 0) return Fail(error, "picture without pixels");
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return Fail(error, "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    return true;
}

// The length test must come first, or the comparison would read past the end of short input.
bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

#ifdef SKARVO_NATIVE_CODECS

bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error) {
    png_image image;
    // libpng's simplified API requires a zeroed struct with the version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return Fail(error, image.message);
    // From here on libpng holds read state inside image; the guard releases it on the early
    // returns too.
    std::unique_ptr<png_image, void (*)(png_imagep)> guard(&image, png_image_free);
    if (!AcceptableSize(image.width, image.height, error)) return false;
    // The format must be set before the size and stride macros below, which work out the bytes per
    // pixel from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride writes the rows bottom-up.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) return Fail(error, image.message);
    // The outputs are written only after a complete read, so a failed decode leaves the caller's
    // values as they were.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba = std::move(pixels);
    return true;
}

using TurboHandle = std::unique_ptr<void, int (*)(tjhandle)>;

bool DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                std::string* error) {
    // The handle is freed on each return path, but only after the error string, which may belong
    // to it, has been copied by Fail.
    TurboHandle handle(tjInitDecompress(), tjDestroy);
    if (!handle) return Fail(error, "JPEG decoder unavailable");
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace))
        return Fail(error, tjGetErrorStr2(handle.get()));
    if (!AcceptableSize(w, h, error)) return false;
    // Matches the pitch of 0 passed below, which tells the decoder that rows are packed at w * 4
    // bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // A damaged but readable stream is a warning and keeps what was decoded;
    // the scan limit stops progressive files built to take forever.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), pixels.data(), w, 0, h, TJPF_RGBA,
                      TJFLAG_BOTTOMUP | TJFLAG_LIMITSCANS) &&
        tjGetErrorCode(handle.get()) == TJERR_FATAL)
        return Fail(error, tjGetErrorStr2(handle.get()));
    width = w;
    height = h;
    rgba = std::move(pixels);
    return true;
}

#else

// Without the system codecs (the web build), stb decodes both formats.
bool DecodeWithStb(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                   std::string* error) {
    int w = 0, h = 0, comp = 0;
    // Reads only the header, so the size can be judged before stb allocates the pixels.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp))
        return Fail(error, stbi_failure_reason() ? stbi_failure_reason() : "unreadable image");
    if (!AcceptableSize(w, h, error)) return false;
    // The final 4 asks for RGBA whatever the file holds; comp still receives the file's own
    // channel count and is not needed.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    if (!pixels) return Fail(error, stbi_failure_reason() ? stbi_failure_reason() : "unreadable image");
    width = w;
    height = h;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    size_t row = static_cast<size_t>(w) * 4;
    // stb returns rows top-down, so they are copied in reverse: with h = 3, output row 0 is taken
    // from row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + y * row, pixels + (h - 1 - y) * row, row);
    stbi_image_free(pixels);
    return true;
}
bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error) {
    return DecodeWithStb(data, size, width, height, rgba, error);
}
bool DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                std::string* error) {
    return DecodeWithStb(data, size, width, height, rgba, error);
}

#endif

}  // namespace

bool ImageCodec::Decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                        std::string* error) {
    // The upper bound keeps the casts of size to int in the stb decoder lossless.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return Fail(error, "empty image data");
    SKARVO_REACHED("ImageCodec");
    if (IsPng(data, size)) return DecodePng(data, size, width, height, rgba, error);
    if (IsJpeg(data, size)) return DecodeJpeg(data, size, width, height, rgba, error);
    return Fail(error, "not a PNG or JPEG picture");
}

bool ImageCodec::DecodeFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
                            std::string* error) {
    std::vector<uint8_t> bytes;
    // An empty file still counts as read here and is then refused by Decode for having no data.
    if (!ReadFile(path, bytes)) return Fail(error, "cannot read " + path);
    return Decode(bytes.data(), bytes.size(), width, height, rgba, error);
}

std::vector<uint8_t> ImageCodec::EncodePng(int width, int height, int channels, const uint8_t* pixels) {
    std::vector<uint8_t> out;
    if (!pixels || !ValidSize(width, height, channels)) return out;
    // From the top row down through a negative stride: no flipped copy of the picture.
    int stride = width * channels;
    // Points at the last row in memory, which is the top of the picture. For 2 x 3 RGB the stride
    // is 6, so the encoder reads at offsets 12, 6 and 0.
    const uint8_t* top = pixels + static_cast<size_t>(height - 1) * stride;
    stbi_write_png_to_func(&AppendBytes, &out, width, height, channels, top, -stride);
    return out;
}

bool ImageCodec::WritePngFile(const std::string& path, int width, int height, int channels, const uint8_t* pixels) {
    if (!pixels || !ValidSize(width, height, channels)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    // Straight from the encoder's buffer into the file: a full frame's PNG is megabytes.
    auto write = [](void* context, void* data, int size) {
        static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
    };
    int stride = width * channels;
    const uint8_t* top = pixels + static_cast<size_t>(height - 1) * stride;
    if (!stbi_write_png_to_func(write, &file, width, height, channels, top, -stride)) return false;
    // Closing flushes what is still buffered, so a late failure such as a full disk shows in the
    // stream state returned below.
    file.close();
    return static_cast<bool>(file);
}

std::vector<uint8_t> ImageCodec::EncodeJpeg(int width, int height, int channels, const uint8_t* pixels, int quality) {
    std::vector<uint8_t> out;
    if (!pixels || !ValidSize(width, height, channels)) return out;
    // Out-of-range qualities are pulled to the nearest limit instead of failing: 0 becomes 1 and
    // 150 becomes 100.
    quality = std::clamp(quality, 1, 100);
#ifdef SKARVO_NATIVE_CODECS
    TurboHandle handle(tjInitCompress(), tjDestroy);
    if (!handle) return out;
    // A null buffer makes tjCompress2 allocate one itself, which has to go back through tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // Full colour resolution for high qualities (screenshots of thin lines), 4:2:0 below.
    const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    // TJPF_RGBX steps over the fourth byte, so alpha is dropped without a copy. On failure out
    // stays empty, which is how callers learn of it.
    if (tjCompress2(handle.get(), pixels, width, 0, height, channels == 4 ? TJPF_RGBX : TJPF_RGB, &jpeg, &jpegSize,
                    subsampling, quality, TJFLAG_BOTTOMUP) == 0)
        out.assign(jpeg, jpeg + jpegSize);
    tjFree(jpeg);
#else
    // The stb JPEG writer has no stride parameter, so it cannot walk the rows backwards and needs
    // a flipped RGB copy.
    std::vector<uint8_t> rows = TopDown(width, height, channels, pixels, 3);
    stbi_write_jpg_to_func(&AppendBytes, &out, width, height, 3, rows.data(), quality);
#endif
    return out;
}

// Replaces the previous contents of bytes. Binary mode matters: text mode on Windows would alter
// line-ending bytes inside pictures.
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
    // std::tolower is undefined for negative values, hence the unsigned char parameter for
    // non-ASCII path bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto endsWith = [&](const char* s) {
        size_t n = std::strlen(s);
        // The size test keeps the subtraction from wrapping on short names. "Shot.JPG" matches,
        // "a.jpg.png" does not.
        return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}
