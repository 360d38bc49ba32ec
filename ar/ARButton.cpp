/*
 * Switches the app between the room view and the camera view and tells the rest of the app about
 * it. The ways in first get the tracker ready, then swap scenery, overlay and cameras, and last
 * publish the new state through SetArOn; Leave goes back the same way. The state is static and
 * shared by the button, the menu hooks and the Escape handler, so it can change even when no
 * button exists. A world reset puts it back to the room view.
 */
#include "ar/ARButton.h"

#include <algorithm>
#include <limits>

#include "ar/AROverlay.h"
#include "ar/Environment.h"
#include "ar/SkarvoMarker.h"
#include "core/Game.h"
#include "core/Product.h"
#include "core/ZarnCamera.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "ui/ArViewSwitch.h"
#include "ui/GenericPopup.h"
#include "ui/LeftMenu.h"
#include "ui/TovikNav.h"
#include "ui/WindowBase.h"

SKARVO_DEFINE_TYPE(ARButton)

using StandardConfigurator::Game;

bool ARButton::arOn = false;
bool ARButton::threeDMode = false;

namespace {
int g_escapeHandler = 0;
bool g_trackerFailed = false;

// The initialiser runs for its side effects: it registers the reset and fills in the hooks that
// ArViewSwitch offers the menus.
const bool g_hooks = [] {
    World::AddResetHook([] {
        ARButton::arOn = false;
        ARButton::threeDMode = false;
        g_escapeHandler = 0;
        g_trackerFailed = false;
        // A fresh event drops the old world's subscribers, which would otherwise still be called
        // in the next one.
        ARButton::onToggleAr() = Event<bool>();
    });
    auto& h = ArViewSwitch::hooks();
    // The menus switch views without the button; its state follows, so the
    // next click does not "switch off" a view that is already off.
    h.showArView = [](bool ar) {
        ARButton::ShowArView(ar);
        // ShowArView leaves arOn alone, so it is set here; the comparison avoids a second toggle
        // event when the state already agrees.
        if (ARButton::arOn != ar) ARButton::SetArOn(ar);
    };
    h.setActiveMarkers = [](int id) { SkarvoMarker::SetActiveMarkers(id); };
    return true;
}();

// Escape leaves the AR view; handlers added later (a popup, a window) answer first.
void ListenForEscape(bool on) {
    // The old handler goes first, so switching on twice still leaves one handler registered.
    Game::RemoveEscapeHandler(g_escapeHandler);
    g_escapeHandler = 0;
    if (!on) return;
    g_escapeHandler = Game::AddEscapeHandler([] {
        if (!ARButton::arOn) return false;
        // Both ways end in SetArOn(false), which removes this handler while it is still running;
        // it captures nothing that could go with it.
        if (ARButton* button = ARButton::instance())
            button->Leave();
        else
            ARButton::SetArOn(false);
        return true;
    });
}

void ShowMenus(bool shown) {
    if (LeftMenu* left = LeftMenu::instance()) shown ? left->Show() : left->Hide();
    if (TovikNav* nav = TovikNav::instance()) shown ? nav->Show() : nav->Hide();
}

void CountMarkersOfTheSeries() {
    const DealerData::Series* series = DealerData::Series::current();
    // Without a current series, -1 selects the markers that are bound to no series.
    SkarvoMarker::SetActiveMarkers(series ? series->serieID : -1);
}
}  // namespace

Event<bool>& ARButton::onToggleAr() {
    static Event<bool> event;
    return event;
}

ARButton* ARButton::instance() {
    return ClassInstance<ARButton>::get();
}

void ARButton::Awake() {
    ClassInstance<ARButton>::Set(this);
    TovikNav::arOn = [] { return ARButton::arOn; };
    if (GameObject* back = backButton.get()) back->SetActive(arOn);
}

void ARButton::OnDestroy() {
    ClassInstance<ARButton>::Forget(this);
}

// An initialised tracker is not made again, but the source is asked for on every call, so the
// answer can still be false after a successful start.
bool ARButton::InitialiseTracker() {
    MarkerTracking* tracking = MarkerTracking::instance();
    if (!tracking) return false;
    if (!tracking->initialised() && !tracking->Initialise()) {
        g_trackerFailed = true;
        return false;
    }
    return tracking->hasSource();
}

bool ARButton::TrackerFailed() {
    return g_trackerFailed;
}

void ARButton::CentreMarkers() {
    const auto& products = StandardConfigurator::Product::all;
    if (products.empty() || SkarvoMarker::all().empty()) return;
    // Starting from the infinities, the first product sets both bounds. The check for an empty
    // list above keeps them out of the sum below. Products at x = 1, 2 and 4 give (4 + 1) * 0.5 =
    // 2.5: the middle of the extent, not the average position.
    float largest = -std::numeric_limits<float>::infinity(), smallest = std::numeric_limits<float>::infinity();
    for (auto* p : products) {
        float x = p->gameObject()->transform()->position().x;
        largest = std::max(largest, x);
        smallest = std::min(smallest, x);
    }
    for (SkarvoMarker* m : SkarvoMarker::all()) {
        // Markers without a series serve the 3D mode and stay where they were placed.
        if (m->seriesID.empty()) continue;
        Transform* t = m->gameObject()->transform();
        Vector3 world = t->position();
        t->SetLocalPosition({(largest + smallest) * 0.5f, world.y, world.z});
    }
}

void ARButton::ShowArView(bool ar) {
    if (Environment* env = Environment::instance()) ar ? env->Hide() : env->Show();
    if (AROverlay* overlay = AROverlay::instance()) ar ? overlay->Show() : overlay->Hide();
    // The camera picture gets the whole window; the navigation bar stays for the way back.
    if (LeftMenu* left = LeftMenu::instance()) ar ? left->Hide() : left->Show();
}

void ARButton::ShowUnavailable() {
    // Said instead of showing a dead view; the tracker has logged the details.
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) return;
    MarkerTracking* tracking = MarkerTracking::instance();
    // A named missing file means the source was to be a video, so the text about connecting a
    // camera would mislead.
    const std::string missing = tracking ? tracking->missingSourceFile() : std::string();
    std::string text =
        DVar::GetString("AR_UNAVAILABLE_TEXT", "No camera was found for the AR view. Connect a camera and try again.");
    if (!missing.empty()) {
        text = DVar::GetString("AR_SOURCE_MISSING_TEXT", "The video # for the AR view was not found.");
        size_t at = text.find('#');
        // Only the first # is replaced; a translated text without one is shown unchanged.
        if (at != std::string::npos) text.replace(at, 1, missing);
    }
    popup->ShowPopup(DVar::GetString("AR_UNAVAILABLE_TITLE", "AR unavailable"), text, DVar::GetString("POPUP_OK", "Ok"),
                     nullptr);
}

// The orbit camera is active exactly when the AR camera is not. This changes what is seen but not
// arOn, so callers follow it with SetArOn.
void ARButton::SwitchView(bool ar) {
    ShowArView(ar);
    if (GameObject* cam = ArViewSwitch::ArCameraObject(arCamera.get())) cam->SetActive(ar);
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance) orbit->gameObject()->SetActive(!ar);
    if (WindowBase* window = WindowBase::current()) window->Close();
}

void ARButton::OnClick() {
    if (arOn) {
        Leave();
        return;
    }
    // Asked before anything is switched, so a failure leaves the room view as it was.
    if (!InitialiseTracker()) {
        ShowUnavailable();
        return;
    }
    CentreMarkers();
    SwitchView(true);
    SetArOn(true);
}

void ARButton::Enter3DMode() {
    if (arOn && threeDMode) return;
    if (!InitialiseTracker()) {
        ShowUnavailable();
        return;
    }
    // -1 turns off the markers of the series and turns on those with an empty seriesID; Leave
    // restores the current series.
    SkarvoMarker::SetActiveMarkers(-1);
    SwitchView(true);
    // SwitchView hides the left menu only; this takes the navigation bar away too.
    ShowMenus(false);
    // Set before SetArOn, so that listeners to the toggle already see which kind of AR view it is.
    threeDMode = true;
    SetArOn(true);
}

void ARButton::Leave() {
    if (!arOn) return;
    const bool fromThreeD = threeDMode;
    SwitchView(false);
    if (fromThreeD) {
        ShowMenus(true);
        CountMarkersOfTheSeries();
    }
    SetArOn(false);
}

// The flags change first, because the back button, the event's listeners and the navigation bar
// all act on the new state.
void ARButton::SetArOn(bool on) {
    arOn = on;
    if (!on) threeDMode = false;
    ListenForEscape(on);
    if (ARButton* button = instance())
        if (GameObject* back = button->backButton.get()) back->SetActive(on);
    RaiseToggle();
}

void ARButton::RaiseToggle() {
    onToggleAr().Invoke(arOn);
    if (TovikNav* nav = TovikNav::instance()) nav->OnARChanged(arOn);
}

void ARButton::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("arCamera", arCamera);
    r.Field("backButton", backButton);
    r.Method("OnClick", &ARButton::OnClick);
    r.Method("Enter3DMode", &ARButton::Enter3DMode);
    r.Method("Leave", &ARButton::Leave);
}
