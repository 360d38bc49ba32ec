#include "data/text/DVarTextureExtensions.h"

#include <cstring>

#include "platform/net/WebTexture.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

void DVarTextureExtensions::ScaleToFit(UITexture* target, const UIWidget* anchor, DVarTexture::ScaleMode mode) {
    if (!target) return;
    target->SetAnchor(nullptr);
    bool resizes = mode == DVarTexture::ScaleMode::Fill || mode == DVarTexture::ScaleMode::Limit;
    if (!resizes || !anchor) return;
    float w = static_cast<float>(target->textureWidth());
    float h = static_cast<float>(target->textureHeight());
    if (w <= 0 || h <= 0) return;
    target->aspectRatio = w / h;
    float heightRatio = static_cast<float>(anchor->height()) / h;
    float widthRatio = static_cast<float>(anchor->width()) / w;
    bool fromWidth = mode == DVarTexture::ScaleMode::Fill ? heightRatio <= widthRatio : !(heightRatio < widthRatio);
    if (fromWidth) {
        target->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnWidth;
        target->SetWidth(static_cast<int>(widthRatio * w));
    } else {
        target->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnHeight;
        target->SetHeight(static_cast<int>(heightRatio * h));
    }
}

std::shared_ptr<UIImage> DVarTextureExtensions::ToImage(const WebTexture& texture) {
    auto image = std::make_shared<UIImage>(texture.width, texture.height, 4);
    size_t row = static_cast<size_t>(texture.width) * 4;
    image->pixels.resize(row * static_cast<size_t>(texture.height));
    if (texture.rgba.size() < image->pixels.size()) return image;
    for (int y = 0; y < texture.height; ++y)  // bottom-up to top-down
        std::memcpy(image->pixels.data() + static_cast<size_t>(y) * row,
                    texture.rgba.data() + static_cast<size_t>(texture.height - 1 - y) * row, row);
    return image;
}
