/*
 * Looks up named sprites and turns their pixel rectangles into uv, working out the image size on
 * first use and caching it until Reflect runs again.
 */
#include "platform/ui/UIAtlas.h"

#include "platform/render/UIImage.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(UIAtlas)

void UIAtlas::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("texturePath", texturePath);
    r.Field("textureWidth", textureWidth);
    r.Field("textureHeight", textureHeight);
    r.Field("sprites", sprites);
    _width = _height = -1;
}

const UISpriteData* UIAtlas::GetSprite(const std::string& name) const {
    // The first match wins, and the pointer goes stale once `sprites` is resized.
    for (const auto& s : sprites)
        if (s.name == name) return &s;
    return nullptr;
}

std::string UIAtlas::fullTexturePath() const {
    if (texturePath.empty() || texturePath[0] == '/') return texturePath;
    World* world = World::CurrentOrNull();
    return world ? world->assets().FullPath(texturePath) : texturePath;
}

void UIAtlas::ReadSize() const {
    if (_width >= 0) return;
    _width = textureWidth;
    _height = textureHeight;
    // Both authored sizes must be positive; with only one set, both are read from the image.
    if (_width > 0 && _height > 0) return;
    int w = 0, h = 0;
    if (!texturePath.empty() && UIImage::ReadSize(fullTexturePath(), w, h)) {
        _width = w;
        _height = h;
    } else {
        // Caching 0 rather than -1 keeps a failed read from being retried and logged on each call.
        _width = _height = 0;
        if (!texturePath.empty()) Log::Warning("Atlas image could not be read: " + texturePath, this);
    }
}

int UIAtlas::width() const {
    ReadSize();
    return _width;
}

int UIAtlas::height() const {
    ReadSize();
    return _height;
}

Rect UIAtlas::UVRect(const UISpriteData& s) const {
    float w = static_cast<float>(width()), h = static_cast<float>(height());
    if (w <= 0 || h <= 0) return {0, 0, 1, 1};
    // With a 256 pixel wide image, x 64 and width 32 become 0.25 and 0.125.
    return {s.x / w, s.y / h, s.width / w, s.height / h};
}
