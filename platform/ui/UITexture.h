#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UIWidget.h"

class Texture2D;

// A widget showing a picture: pixels handed over at run time, else a texture
// asset (mainTexture), else an image file (texturePath, relative to the
// content folder or absolute). Without any it draws nothing.
class UITexture : public UIWidget {
    SKARVO_TYPE(UITexture, UIWidget)

public:
    Ref<Texture2D> mainTexture;
    std::string texturePath;
    // Part of the picture shown (u from the left, v from the top).
    Rect uvRect{0, 0, 1, 1};

    void Reflect(Reflector& r) override;

    // Shows run-time pixels (rows from the top, RGBA or 1-channel).
    void SetImage(std::shared_ptr<const UIImage> image);
    void SetPixels(int width, int height, int channels, std::vector<uint8_t> pixels);
    const std::shared_ptr<const UIImage>& image() const { return _image; }
    // Shows a texture asset (drops run-time pixels).
    void SetTexture(Texture2D* texture);
    bool hasTexture() const { return _image || mainTexture || !texturePath.empty(); }
    // Pixel size of the image shown (0 when none or unreadable).
    int textureWidth() const;
    int textureHeight() const;
    std::string fullTexturePath() const;

    void MakePixelPerfect() override;
    void Fill(UIDrawList& list, const UIDrawState& state) override;

private:
    void ReadFileSize() const;
    std::shared_ptr<const UIImage> _image;
    mutable std::string _sizeOf;
    mutable int _fileWidth = 0, _fileHeight = 0;
};
