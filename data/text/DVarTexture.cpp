/*
 * Fetches the picture whose address a display variable holds and shows it on a texture widget.
 * Apply starts the request and returns; the success callback later records the address and hands
 * the picture to SetTexture, which swaps the image, refits the widget and raises onTextureChanged.
 */
#include "data/text/DVarTexture.h"

#include "data/server/Extensions.h"
#include "data/text/DVar.h"
#include "data/text/DVarTextureExtensions.h"
#include "platform/render/UIImage.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

using Ombrix::ServerUtilities::Extensions;

SKARVO_DEFINE_TYPE(DVarTexture)

void DVarTexture::LoadTexture() {
    if (Verify()) Apply();
}

void DVarTexture::Apply() {
    std::string address = DVar::GetString(key, "");
    // A missing key gives the empty fallback and ends here, so the old picture stays.
    if (address.empty() || address == currentImageUrl) return;
    // The answer may arrive after this binder is destroyed, so the callback holds a Ref and checks
    // it.
    Ref<DVarTexture> self(this);
    Extensions::DownloadTextureRequest(nullptr, address, true, {},
                                       [self, address](std::shared_ptr<UIImage> texture) {
                                           DVarTexture* t = self.get();
                                           if (!t) return;
                                           // Set only on success, so a failed address is requested
                                           // again at the next Apply.
                                           t->currentImageUrl = address;
                                           t->SetTexture(std::move(texture));
                                       });
}

void DVarTexture::SetTexture(std::shared_ptr<UIImage> texture) {
    if (uiTexture && texture) uiTexture->SetImage(std::move(texture));
    // Fitting follows the image change because it uses the picture's aspect.
    DVarTextureExtensions::ScaleToFit(uiTexture.get(), anchor.get(), scaleMode);
    onTextureChanged.Invoke();
}

void DVarTexture::ScaleToFit(ScaleMode mode) { DVarTextureExtensions::ScaleToFit(uiTexture.get(), anchor.get(), mode); }

void DVarTexture::Reset() {
    if (gameObject()) uiTexture = gameObject()->GetComponent<UITexture>();
}

void DVarTexture::Reflect(Reflector& r) {
    DVarBinder::Reflect(r);
    r.Field("scaleMode", scaleMode);
    r.Field("anchor", anchor);
    r.Field("uiTexture", uiTexture);
    r.Field("onTextureChanged", onTextureChanged);
    r.Method("LoadTexture", &DVarTexture::LoadTexture);
}
