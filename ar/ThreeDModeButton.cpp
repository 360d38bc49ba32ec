/*
 * Checks every frame whether the 3D mode can be offered and shows or hides its button to match.
 * Both a usable marker and a camera are needed, and either may come or go while the app runs.
 */
#include "ar/ThreeDModeButton.h"

#include "ar/ARButton.h"
#include "ar/SkarvoMarker.h"
#include "data/server/Dealer.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(ThreeDModeButton)

namespace {
bool ThreeDMarkerExists() {
    // While no dealer is loaded, only markers with an empty dealer can match.
    const Dealer* dealer = Dealer::loaded();
    for (const SkarvoMarker* m : SkarvoMarker::all())
        if (m->seriesID.empty() && (m->dealer.empty() || (dealer && dealer->email() == m->dealer))) return true;
    return false;
}

bool CameraExists() {
    const MarkerTracking* tracking = MarkerTracking::instance();
    if (!tracking) return false;
    if (tracking->hasSource()) return true;
    // Until the tracker is made, a configured camera counts; afterwards only one that opened.
    return !tracking->initialised() && MarkerTracking::sourceFactory() && !ARButton::TrackerFailed();
}
}  // namespace

bool ThreeDModeButton::Available() {
    return ThreeDMarkerExists() && CameraExists();
}

void ThreeDModeButton::Update() {
    GameObject* b = button.get();
    if (!b) return;
    const bool shown = Available();
    // SetActive is called only on a change, not every frame.
    if (b->activeSelf() != shown) b->SetActive(shown);
}

void ThreeDModeButton::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("button", button);
}
