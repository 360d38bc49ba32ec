#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class SkarvoMaterial;
class SkarvoProduct;
class UITexture;

// Puts a product's picture (ProductPictures) on a menu tile once the tile is
// shown in an open category, so a menu of many products costs no renders
// until a category is opened; the pictures still to draw then come one a
// frame, so opening a category never stalls the window.
class LazyProductPicture : public Component {
    SKARVO_TYPE(LazyProductPicture, Component)

public:
    Ref<SkarvoProduct> product;
    // Shown in this material when the product offers it; else its start material.
    Ref<SkarvoMaterial> material;
    Ref<UITexture> texture;

    void Update() override;
};
