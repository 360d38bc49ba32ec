/*
 * Sizes a picture by setting one side from the anchor and leaving the other to aspectRatio and
 * keepAspectRatio.
 */
#include "data/text/DVarTextureExtensions.h"

#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

void DVarTextureExtensions::ScaleToFit(UITexture* target, const UIWidget* anchor, DVarTexture::ScaleMode mode) {
    if (!target) return;
    target->SetAnchor(nullptr);
    bool resizes = mode == DVarTexture::ScaleMode::Fill || mode == DVarTexture::ScaleMode::Limit;
    if (!resizes || !anchor) return;
    float w = static_cast<float>(target->textureWidth());
    float h = static_cast<float>(target->textureHeight());
    // Without a picture size there is no ratio, and the divisions below need both sides above
    // zero.
    if (w <= 0 || h <= 0) return;
    target->aspectRatio = w / h;
    float heightRatio = static_cast<float>(anchor->height()) / h;
    float widthRatio = static_cast<float>(anchor->width()) / w;
    // Fill takes the larger ratio, Limit the smaller. For a 200x100 picture and a 100x100 anchor
    // (heightRatio 1, widthRatio 0.5), Fill sets height 100 and Limit width 100.
    bool fromWidth = mode == DVarTexture::ScaleMode::Fill ? heightRatio <= widthRatio : !(heightRatio < widthRatio);
    if (fromWidth) {
        target->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnWidth;
        target->SetWidth(static_cast<int>(widthRatio * w));
    } else {
        target->keepAspectRatio = UIWidget::AspectRatioSource::BasedOnHeight;
        target->SetHeight(static_cast<int>(heightRatio * h));
    }
}
