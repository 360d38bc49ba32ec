/*
 * Switches the app between the room view and the AR view and keeps the shared arOn flag in step
 * with what is shown. A click goes through OnClick, which checks the tracker, swaps the views and
 * cameras and announces the change. Menus reach the same views through the ArViewSwitch hooks
 * installed here at program start. Both ways write arOn first and then call RaiseToggle, which
 * passes the flag on to listeners and the navigation bar.
 */
#include "ar/ARButton.h"

#include <algorithm>
#include <limits>

#include "ar/AROverlay.h"
#include "ar/Environment.h"
#include "ar/SkarvoMarker.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "ui/ArViewSwitch.h"
#include "ui/GenericPopup.h"
#include "ui/SeriesMenu.h"
#include "ui/TovikNav.h"
#include "ui/WindowBase.h"

SKARVO_DEFINE_TYPE(ARButton)

bool ARButton::arOn = false;

namespace {
const bool g_hooks = [] {
    // A world reset also replaces the event with an empty one, so listeners from the old world are
    // not called in the next.
    World::AddResetHook([] {
        ARButton::arOn = false;
        ARButton::onToggleAr() = Event<bool>();
    });
    auto& h = ArViewSwitch::hooks();
    h.initialiseTracker = [] { ARButton::InitialiseTracker(); };
    // The menus switch views without the button; its state follows, so the
    // next click does not "switch off" a view that is already off.
    h.showArView = [](bool ar) {
        ARButton::ShowArView(ar);
        // The view is set in either case, but listeners hear only real changes: with arOn true,
        // showArView(false) raises the toggle once, and a second such call does not.
        if (ARButton::arOn == ar) return;
        ARButton::arOn = ar;
        ARButton::RaiseToggle();
    };
    h.setActiveMarkers = [](int id) { SkarvoMarker::SetActiveMarkers(id); };
    return true;
}();
}  // namespace

// The static inside the function is built on first use, so it works whatever order the files'
// static objects start in.
Event<bool>& ARButton::onToggleAr() {
    static Event<bool> event;
    return event;
}

void ARButton::Awake() {
    TovikNav::arOn = [] { return ARButton::arOn; };
}

bool ARButton::InitialiseTracker() {
    MarkerTracking* tracking = MarkerTracking::instance();
    if (!tracking) return false;
    // Initialise runs only until it succeeds, while the source is asked for on each call. A failed
    // start can thus be tried again with the next click.
    if (!tracking->initialised() && !tracking->Initialise()) return false;
    return tracking->hasSource();
}

void ARButton::CentreMarkers() {
    const auto& products = StandardConfigurator::Product::all;
    // Leaving early without products keeps the infinite start values out of the sum below.
    if (products.empty() || SkarvoMarker::all().empty()) return;
    float largest = -std::numeric_limits<float>::infinity(), smallest = std::numeric_limits<float>::infinity();
    for (auto* p : products) {
        float x = p->gameObject()->transform()->position().x;
        largest = std::max(largest, x);
        smallest = std::min(smallest, x);
    }
    for (SkarvoMarker* m : SkarvoMarker::all()) {
        if (m->seriesID.empty()) continue;
        Transform* t = m->gameObject()->transform();
        Vector3 world = t->position();
        // Takes the middle of the two outermost product positions, not the average: products at x
        // = 0, 1 and 4 give (4 + 0) * 0.5 = 2. Product widths play no part.
        t->SetLocalPosition({(largest + smallest) * 0.5f, world.y, world.z});
    }
}

void ARButton::ShowArView(bool ar) {
    if (Environment* env = Environment::instance()) ar ? env->Hide() : env->Show();
    if (AROverlay* overlay = AROverlay::instance()) ar ? overlay->Show() : overlay->Hide();
}

void ARButton::OnClick() {
    bool on = !arOn;
    // Tested before anything changes, so a refused click leaves the flag, views and cameras as
    // they were. Switching off needs no tracker.
    if (on && !InitialiseTracker()) {
        // Say so instead of showing a dead view; the tracker has logged the details.
        if (GenericPopup* popup = GenericPopup::instance())
            popup->ShowPopup(DVar::GetString("AR_UNAVAILABLE_TITLE", "AR unavailable"),
                             DVar::GetString("AR_UNAVAILABLE_TEXT",
                                             "No camera was found for the AR view. Connect a camera and try again."),
                             DVar::GetString("POPUP_OK", "Ok"), nullptr);
        return;
    }
    arOn = on;
    if (arOn) CentreMarkers();
    ShowArView(arOn);
    if (GameObject* cam = ArViewSwitch::ArCameraObject(arCamera.get())) cam->SetActive(arOn);
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance) orbit->gameObject()->SetActive(!arOn);
    if (WindowBase* window = WindowBase::current()) window->Close();
    RaiseToggle();
    // Leaving the series-independent 3D mode: its room has no series and no
    // menus, so go back to the first series instead of an empty room.
    if (!arOn && !DealerData::Series::current())
        if (SeriesMenu* menu = gameObject()->world()->FindObjectOfType<SeriesMenu>()) menu->Open();
}

// Sends arOn as it stands, so callers must set it first.
void ARButton::RaiseToggle() {
    onToggleAr().Invoke(arOn);
    if (TovikNav* nav = TovikNav::instance()) nav->OnARChanged(arOn);
}

void ARButton::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("arCamera", arCamera);
    r.Method("OnClick", &ARButton::OnClick);
}
