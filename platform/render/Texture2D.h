#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/render/GpuResource.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/scene/Asset.h"

enum class TextureFormat : int32_t { RGBA32 = 0, RGB24 = 1 };

// A picture for materials and widgets. Authored as an asset naming an image
// file (relative to the content root) or a procedural pattern; loaded on first
// use. Code can also make one, fill it (SetPixels, LoadImage, ReadPixels) and
// encode it. Pixel rows run bottom-up: (0, 0) is the bottom-left corner.
class Texture2D : public Asset {
    SKARVO_TYPE(Texture2D, Asset)

public:
    std::string file;
    ProceduralTexture::Settings procedural;  // used when `file` is empty and kind is set
    bool linear = false;   // data (occlusion, masks) rather than colour
    bool repeat = true;    // wrap texture coordinates; otherwise clamp
    bool mipmaps = true;
    bool filter = true;    // bilinear/trilinear; otherwise nearest

    Texture2D() = default;
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    void Reflect(Reflector& r) override;

    // The texture of an image file (content-relative or absolute), made once
    // per path in the current world's asset store; null without a world.
    static Texture2D* FromFile(const std::string& path);

    int width();
    int height();
    TextureFormat format() const { return _format; }
    int channels() const { return _format == TextureFormat::RGB24 ? 3 : 4; }
    // Pixel bytes (RGBA or RGB by format), rows bottom-up.
    const std::vector<uint8_t>& pixels();

    void Resize(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    Color GetPixel(int x, int y);
    void SetPixel(int x, int y, const Color& c);
    // Replaces the pixels; `bytes` must hold width * height * channels values.
    bool SetPixelData(int width, int height, TextureFormat format, std::vector<uint8_t> bytes);
    // Decodes an encoded image (PNG, JPEG...) into this texture (RGBA32). False if unreadable.
    bool LoadImage(const std::vector<uint8_t>& encoded);
    // Copies `source` of the active render target (RenderTarget::active(); the
    // last frame drawn to the screen when none) to (destX, destY) of this texture.
    bool ReadPixels(const Rect& source, int destX, int destY);
    // Marks the pixels changed, so they are uploaded again.
    void Apply() { ++_version; }
    unsigned version() const { return _version; }

    std::vector<uint8_t> EncodeToPNG();
    std::vector<uint8_t> EncodeToJPG(int quality = 75);

    // Whether the file or pattern has been loaded (or pixels set by code).
    bool isLoaded() const { return _loaded; }
    mutable GpuSlot gpu;

private:
    void EnsureLoaded();

    int _width = 0, _height = 0;
    TextureFormat _format = TextureFormat::RGBA32;
    std::vector<uint8_t> _pixels;
    bool _loaded = false;
    unsigned _version = 0;
};
