#pragma once
#include "data/text/DVarTexture.h"

class UITexture;
class UIWidget;

class DVarTextureExtensions {
public:
    // Detaches `target` from its anchors; with Fill (cover the anchor) or
    // Limit (fit inside it) and an anchor, sizes it to the anchor keeping the
    // picture's aspect. Sizes are truncated to whole pixels.
    static void ScaleToFit(UITexture* target, const UIWidget* anchor, DVarTexture::ScaleMode mode);
};
