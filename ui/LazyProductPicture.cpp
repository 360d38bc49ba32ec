/*
 * Waits frame by frame until the tile's picture may be fetched, puts it on the texture and
 * switches itself off.
 */
#include "ui/LazyProductPicture.h"

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UITexture.h"
#include "ui/ExpandableList.h"
#include "ui/ProductPictures.h"

SKARVO_DEFINE_TYPE(LazyProductPicture)

void LazyProductPicture::Update() {
    // A category folding shut at start shows its tiles for a moment: not yet.
    if (auto* list = gameObject()->GetComponentInParent<ExpandableList>(); list && !list->open()) return;
    SkarvoMaterial* shown = material.get();
    // A picture that is Ready needs no turn, so only tiles still to be rendered wait for one.
    if (!ProductPictures::Ready(product.get(), ProductPictures::kSize, shown) && !ProductPictures::TakeRenderTurn())
        return;
    // Comes before the fetch, whose result is not checked again: a missing picture is not retried.
    SetEnabled(false);
    if (UITexture* t = texture.get())
        if (auto picture = ProductPictures::Get(product.get(), ProductPictures::kSize, shown)) t->SetImage(picture);
}
