/*
 * Copies the loaded dealer's splash texts and pictures into widgets and shows or hides the overlay
 * through its panel's alpha. Open does both steps from the current dealer data; Close and the
 * button only set the alpha back.
 */
#include "ui/DealerSplash.h"

#include "data/server/Dealer.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITexture.h"

SKARVO_DEFINE_TYPE(DealerSplash)

namespace {
void SetText(UILabel* label, const std::string& text) {
    if (label) label->SetText(text);
}

// A picture widget shows only when the dealer has that picture.
void SetPicture(UITexture* widget, const std::shared_ptr<UIImage>& image) {
    if (!widget) return;
    // A null image is assigned as well, so a picture from an earlier Open does not linger in the
    // widget.
    widget->SetImage(image);
    widget->SetEnabled(image != nullptr);
}
}  // namespace

DealerSplash* DealerSplash::instance() {
    return ClassInstance<DealerSplash>::get();
}

void DealerSplash::Awake() {
    ClassInstance<DealerSplash>::Set(this);
    // Both pictures stay off until Open has found an image for them.
    if (logo) logo->SetEnabled(false);
    if (texture) texture->SetEnabled(false);
}

void DealerSplash::Open() {
    Dealer* dealer = Dealer::instance();
    // Without a dealer that enables the splash nothing is touched, including the panel's alpha.
    if (!dealer || !dealer->data.splashEnabled) return;
    const Dealer::Data& d = dealer->data;
    SetPicture(logo.get(), d.logo);
    SetPicture(texture.get(), d.splashImage);
    SetText(header.get(), d.splashHeader);
    SetText(description.get(), d.splashText);
    SetText(buttonText.get(), d.splashButton);
    // Raised last, when the widgets already hold the new content.
    if (UIPanel* p = panel.get()) p->alpha = 1;
}

void DealerSplash::Close() {
    if (UIPanel* p = panel.get()) p->alpha = 0;
}

void DealerSplash::OnButton() {
    Close();
}

bool DealerSplash::visible() const {
    // The alpha is the only record of the state, so anything that changes it also changes this
    // answer; without a panel the result is false.
    return panel && panel->alpha > 0;
}

void DealerSplash::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("panel", panel);
    r.Field("logo", logo);
    r.Field("texture", texture);
    r.Field("header", header);
    r.Field("description", description);
    r.Field("buttonText", buttonText);
    r.Method("Open", &DealerSplash::Open);
    r.Method("Close", &DealerSplash::Close);
    r.Method("OnButton", &DealerSplash::OnButton);
}
