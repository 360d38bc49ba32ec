/*
 * Shows or hides the aiming prompt frame by frame and picks its text. Show and Hide set whether
 * the overlay takes part at all; while it does, Update makes it transparent as soon as
 * SkarvoMarker reports a tracked marker. Otherwise the prompt gives the reason a marker is
 * ignored, or the scene's own text, which is remembered in _authored.
 */
#include "ar/AROverlay.h"

#include "ar/SkarvoMarker.h"
#include "data/text/DVar.h"
#include "data/text/DVarLabel.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRect.h"

SKARVO_DEFINE_TYPE(AROverlay)

AROverlay* AROverlay::instance() {
    return ClassInstance<AROverlay>::get();
}

void AROverlay::Awake() {
    ClassInstance<AROverlay>::Set(this);
    hidden = startHidden;
    // A widget set in the scene wins; otherwise the rectangle on the same object is used.
    if (!widget.get()) widget = gameObject()->GetComponent<UIRect>();
    if (hidden)
        if (UIRect* w = widget.get()) w->SetAlpha(0);
}

AROverlay::Text AROverlay::IgnoredMarkerText() {
    switch (SkarvoMarker::WhyIgnoredInView()) {
        case SkarvoMarker::Ignored::OtherSeries:
            return {"AR_MARKER_OTHER_SERIES",
                    "This marker belongs to another series or mode: show the sheet printed for this one"};
        case SkarvoMarker::Ignored::ThreeDMode:
            return {"AR_MARKER_FOR_3D_MODE",
                    "This marker is the one of the 3D mode: show the sheet printed for this series"};
        case SkarvoMarker::Ignored::OtherDealer:
            return {"AR_MARKER_OTHER_DEALER", "This marker was printed for another dealer"};
        case SkarvoMarker::Ignored::None:
            break;
    }
    // The empty key tells Update to go back to the authored prompt.
    return {};
}

// The label's binder takes the key too, so a table arriving later keeps the text in step.
void AROverlay::ShowPrompt(const Text& text) {
    DVarLabel* p = prompt.get();
    UILabel* label = p ? p->label.get() : nullptr;
    // Update asks every frame, so an unchanged key returns early and the label is not rewritten.
    if (!label || p->key == text.key) return;
    p->key = text.key;
    label->SetText(DVar::GetString(text.key, text.fallback));
}

void AROverlay::Show() {
    if (UIRect* w = widget.get()) w->SetAlpha(1);
    hidden = false;
}

void AROverlay::Hide() {
    if (UIRect* w = widget.get()) w->SetAlpha(0);
    // Without this flag the next Update would raise the alpha again.
    hidden = true;
}

void AROverlay::Update() {
    if (hidden) return;
    const bool tracking = SkarvoMarker::isTrackingAnything();
    if (UIRect* w = widget.get()) w->SetAlpha(tracking ? 0 : 1);
    if (tracking) return;
    // The authored prompt, taken before it is first replaced.
    if (DVarLabel* p = prompt.get())
        if (_authored.key.empty() && p->label) _authored = {p->key, p->label->text()};
    // With no authored key there would be nothing to return to, so the prompt is never replaced.
    if (_authored.key.empty()) return;
    const Text ignored = IgnoredMarkerText();
    ShowPrompt(ignored.key.empty() ? _authored : ignored);
}

void AROverlay::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("widget", widget);
    r.Field("startHidden", startHidden);
    r.Field("prompt", prompt);
    r.Method("Show", &AROverlay::Show);
    r.Method("Hide", &AROverlay::Hide);
}
