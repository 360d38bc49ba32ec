/*
 * Holds a picture's pixel bytes on the CPU and fills them on first use from an image file, a
 * procedural pattern or calling code. The accessors go through EnsureLoaded, which does its work
 * once; Resize and SetPixelData mark the texture loaded themselves, so a later access does not
 * replace their pixels. The version counter tells users of the pixels that they changed. Replacing
 * the whole buffer raises it, while SetPixel and ReadPixels leave that to a call of Apply.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(Texture2D)

Texture2D::Texture2D(int width, int height, TextureFormat format) { Resize(width, height, format); }

void Texture2D::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("file", file);
    r.Field("procedural", procedural);
    r.Field("linear", linear);
    r.Field("repeat", repeat);
    r.Field("mipmaps", mipmaps);
    r.Field("filter", filter);
}

Texture2D* Texture2D::FromFile(const std::string& path) {
    World* world = World::CurrentOrNull();
    if (!world || path.empty()) return nullptr;
    // Matches only run-time textures (no content path) still named after the file. An authored
    // asset that shows the same picture is passed over, since its wrap or filter settings may
    // differ. Renaming a shared texture makes the next call create another.
    for (Texture2D* t : world->assets().FindAll<Texture2D>())
        if (t->file == path && t->path().empty() && t->name == path) return t;
    Texture2D* t = world->assets().Create<Texture2D>(path);
    t->file = path;
    return t;
}

void Texture2D::EnsureLoaded() {
    if (_loaded) return;
    _loaded = true;  // one attempt; a failure is logged once and leaves a grey texture
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (file.find("..") != std::string::npos) {
        // Same rule as content files: pictures stay inside the content folder.
        Log::Warning("Texture2D: \"" + file + "\" leaves the content folder", this);
    } else if (!file.empty()) {
        World* world = World::CurrentOrNull();
        std::string full = world ? world->assets().FullPath(file) : file;
        std::string error;
        if (!ImageCodec::DecodeFile(full, w, h, rgba, &error)) {
            Log::Warning("Texture2D: cannot load \"" + file + "\": " + error, this);
            w = h = 0;
        }
    } else if (!procedural.kind.empty()) {
        if (!ProceduralTexture::Generate(procedural, w, h, rgba))
            Log::Warning("Texture2D: unknown procedural kind \"" + procedural.kind + "\"", this);
    }
    // Reached with no size after a refused path, a failed decode or when neither file nor pattern
    // is set. One opaque grey pixel then stands in, so readers still get a valid size and buffer.
    if (w <= 0 || h <= 0) {
        if (_width > 0 && _height > 0) return;  // pixels set by code
        w = h = 1;
        rgba = {128, 128, 128, 255};
    }
    _width = w;
    _height = h;
    _format = TextureFormat::RGBA32;
    _pixels = std::move(rgba);
    ++_version;
}

int Texture2D::width() {
    EnsureLoaded();
    return _width;
}

int Texture2D::height() {
    EnsureLoaded();
    return _height;
}

const std::vector<uint8_t>& Texture2D::pixels() {
    EnsureLoaded();
    return _pixels;
}

void Texture2D::Resize(int width, int height, TextureFormat format) {
    _width = std::clamp(width, 1, 16384);
    _height = std::clamp(height, 1, 16384);
    _format = format;
    // The format must be set before this line, because channels() reads it: 2 x 2 pixels take 12
    // bytes as RGB24 and 16 as RGBA32.
    _pixels.assign(static_cast<size_t>(_width) * _height * channels(), 0);
    // Alpha sits at bytes 3, 7, 11 and so on; setting it makes the new picture opaque black rather
    // than transparent.
    if (format == TextureFormat::RGBA32)
        for (size_t i = 3; i < _pixels.size(); i += 4) _pixels[i] = 255;
    _loaded = true;
    ++_version;
}

Color Texture2D::GetPixel(int x, int y) {
    EnsureLoaded();
    if (_width <= 0 || _height <= 0) return Color::clear();
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    // Rows are packed without padding. In an RGB24 texture 4 pixels wide, pixel (1, 2) starts at
    // byte (2 * 4 + 1) * 3 = 27.
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * channels()];
    return Color::FromBytes(p[0], p[1], p[2], channels() == 4 ? p[3] : 255);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    EnsureLoaded();
    // Writes outside the picture are dropped, whereas GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * channels()];
    // Rounds to the nearest byte after clamping to 0..1, so 0.5 gives 127.5 and is stored as 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    if (channels() == 4) p[3] = b(c.a);
}

bool Texture2D::SetPixelData(int width, int height, TextureFormat format, std::vector<uint8_t> bytes) {
    int ch = format == TextureFormat::RGB24 ? 3 : 4;
    // The byte count must match exactly, as the pixel accessors index the buffer without further
    // checks. A refusal leaves the old picture untouched.
    if (width <= 0 || height <= 0 || bytes.size() != static_cast<size_t>(width) * height * ch) return false;
    _width = width;
    _height = height;
    _format = format;
    _pixels = std::move(bytes);
    _loaded = true;
    ++_version;
    return true;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& encoded) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!ImageCodec::Decode(encoded.data(), encoded.size(), w, h, rgba)) return false;
    // Goes through SetPixelData, so the picture's size and format change to those of the decoded
    // image.
    return SetPixelData(w, h, TextureFormat::RGBA32, std::move(rgba));
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    EnsureLoaded();
    int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
    int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
    // Clip to this texture.
    w = std::min(w, _width - destX);
    h = std::min(h, _height - destY);
    // The trimming above covers the right and top edges: 20 columns placed at destX 90 of a
    // 100-wide texture become 10. A negative destination is refused, not shifted.
    if (w <= 0 || h <= 0 || destX < 0 || destY < 0) return false;
    std::vector<uint8_t> rgba;
    RenderTarget* target = RenderTarget::active();
    bool ok = target ? target->ReadPixels(sx, sy, w, h, rgba)
                     : Graphics::backend().ReadPixels(nullptr, sx, sy, w, h, rgba);
    if (!ok || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    int ch = channels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            uint8_t* d = &_pixels[(static_cast<size_t>(destY + y) * _width + destX + x) * ch];
            // The source has four bytes a pixel; an RGB24 texture takes the first three and drops
            // alpha.
            for (int c = 0; c < ch; ++c) d[c] = s[c];
        }
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() {
    EnsureLoaded();
    return ImageCodec::EncodePng(_width, _height, channels(), _pixels.data());
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) {
    EnsureLoaded();
    return ImageCodec::EncodeJpeg(_width, _height, channels(), _pixels.data(), quality);
}
