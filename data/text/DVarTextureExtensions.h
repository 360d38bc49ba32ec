#pragma once
#include <memory>

#include "data/text/DVarTexture.h"

class UIImage;
class UITexture;
class UIWidget;
class WebTexture;

class DVarTextureExtensions {
public:
    // Detaches `target` from its anchors; with Fill (cover the anchor) or
    // Limit (fit inside it) and an anchor, sizes it to the anchor keeping the
    // picture's aspect. Sizes are truncated to whole pixels.
    static void ScaleToFit(UITexture* target, const UIWidget* anchor, DVarTexture::ScaleMode mode);

    // A downloaded picture as the widget kit's image (rows from the top).
    static std::shared_ptr<UIImage> ToImage(const WebTexture& texture);
};
