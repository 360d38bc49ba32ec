#pragma once
#include <string>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/scene/Asset.h"
#include "platform/ui/UISpriteData.h"

// A sprite sheet: one image file (relative to the content folder, or an
// absolute path) and the named pixel rectangles in it. The image size is
// read from the file when textureWidth/textureHeight are left at 0.
class UIAtlas : public Asset {
    SKARVO_TYPE(UIAtlas, Asset)

public:
    std::string texturePath;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    std::vector<UISpriteData> sprites;

    void Reflect(Reflector& r) override;

    // The sprite of that name, or null.
    const UISpriteData* GetSprite(const std::string& name) const;
    // The image file as a path the renderer can open.
    std::string fullTexturePath() const;
    // Image size in pixels (0 x 0 when unknown).
    int width() const;
    int height() const;
    // The sprite's rectangle in uv units (0..1, v from the top row down).
    Rect UVRect(const UISpriteData& sprite) const;

private:
    void ReadSize() const;
    mutable int _width = -1, _height = -1;
};
