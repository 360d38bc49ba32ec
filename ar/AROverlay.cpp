/*
 * Fades a prompt in and out through its widget's alpha. Show and Hide set the hidden flag, and
 * while it is false Update picks the alpha each frame from SkarvoMarker's tracking state.
 */
#include "ar/AROverlay.h"

#include "ar/SkarvoMarker.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIRect.h"

SKARVO_DEFINE_TYPE(AROverlay)

AROverlay* AROverlay::instance() {
    return ClassInstance<AROverlay>::get();
}

void AROverlay::Awake() {
    ClassInstance<AROverlay>::Set(this);
    hidden = startHidden;
    // A widget set in the scene is kept; otherwise the one on this object is used.
    if (!widget.get()) widget = gameObject()->GetComponent<UIRect>();
    if (hidden)
        if (UIRect* w = widget.get()) w->SetAlpha(0);
}

void AROverlay::Show() {
    if (UIRect* w = widget.get()) w->SetAlpha(1);
    hidden = false;
}

void AROverlay::Hide() {
    if (UIRect* w = widget.get()) w->SetAlpha(0);
    hidden = true;
}

void AROverlay::Update() {
    // Without this return, Update would bring back a prompt that Hide has just faded out.
    if (hidden) return;
    if (UIRect* w = widget.get()) w->SetAlpha(SkarvoMarker::isTrackingAnything() ? 0 : 1);
}

void AROverlay::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("widget", widget);
    r.Field("startHidden", startHidden);
    r.Method("Show", &AROverlay::Show);
    r.Method("Hide", &AROverlay::Hide);
}
