/*
 * Moves the app into a series: OnSelectSeries clears the room, switches the views over and then
 * calls Set on the series. While ResourceLookup is not initialized, that last step is left to the
 * FirstLoad routine, which builds it behind the loading screen; later selections finish at once.
 * The _loading flag ties the two paths together. OnSceneLoadFail leads back to the start through a
 * button that calls Open.
 */
#include "ui/SeriesMenu.h"

#include "ui/ArViewSwitch.h"

#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/ZarnCamera.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Routine.h"
#include "platform/scene/RoutineHost.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "ui/DealerLogin.h"
#include "ui/LeftMenu.h"
#include "ui/LoadingScreen.h"
#include "ui/LogoResources.h"
#include "ui/TovikNav.h"

SKARVO_DEFINE_TYPE(SeriesMenu)

using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;
using StandardConfigurator::ZarnCamera;

void SeriesMenu::SeriesButtons::Reflect(Reflector& r) {
    r.Field("container", container);
    r.Field("buttons", buttons);
    r.Field("sprite", sprite);
}

void SeriesMenu::SeriesButtons::ClearListeners() {
    // References whose button is gone are skipped.
    for (Ref<UIButton>& b : buttons)
        if (UIButton* button = b.get()) button->SetOnClick(nullptr);
}

void SeriesMenu::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("dealer", dealer);
    r.Field("gallery", gallery);
    r.Field("logoResources", logoResources);
    r.Field("loginScreen", loginScreen);
    r.Field("loadingScreen", loadingScreen);
    r.Field("infoWindow", infoWindow);
    r.Field("screen1", screen1);
    r.Field("screen2", screen2);
    r.Field("screen3", screen3);
    r.Field("screen4", screen4);
    r.Field("arCamera", arCamera);
}

void SeriesMenu::EmptyRoom() {
    RuntimeUndo::ClearHistory();
    World& world = World::Current();
    std::vector<Product*> placed = Product::all;  // destruction edits the list
    for (Product* p : placed) {
        GameObject* go = p->gameObject();
        // The list can also hold products that are not in the scene; those must survive the
        // emptying.
        if (!go->inScene()) continue;
        // The whole product goes with its root object; parts inside it go with it.
        if (Transform* up = go->transform()->parent(); up && up->gameObject()->GetComponentInParent<Product>())
            continue;
        go->SetActive(false);
        world.Destroy(go);
    }
}

// The base Open is left out on purpose of the flow: this object never becomes the current window,
// and onOpen does not fire.
void SeriesMenu::Open() {
    OnSelectSeries(0);
}

void SeriesMenu::Close() {
    WindowBase::Close();
}

void SeriesMenu::HideLoadingPanel() {
    if (LoadingScreen* screen = loadingScreen.get()) screen->Hide();
}

void SeriesMenu::OnSelectSeries(int index) {
    Dealer* d = dealer.get();
    // With three series, 0 to 2 pass; with none, even the 0 from Open is refused. This stands
    // before EmptyRoom, so a refused index leaves the room and the undo history as they were.
    if (!d || index < 0 || static_cast<size_t>(index) >= d->data.series.size()) {
        Log::Warning("No series " + std::to_string(index) + " in the dealer's data", this);
        return;
    }
    EmptyRoom();
    ArViewSwitch::ShowArView(false);
    if (GameObject* ar = ArViewSwitch::ArCameraObject(arCamera.get())) ar->SetActive(false);
    if (ZarnCamera* orbit = ZarnCamera::instance) orbit->gameObject()->SetActive(true);
    if (LeftMenu* left = LeftMenu::instance()) left->Show();
    if (TovikNav* nav = TovikNav::instance()) nav->Show();
    ArViewSwitch::SetActiveMarkers(d->data.series[static_cast<size_t>(index)].serieID);
    if (!ResourceLookup::Initialized()) {
        // The flag is set by FirstLoad; a selection made during its wait must not start a second
        // build.
        if (_loading) return;
        RoutineHost* host = gameObject()->GetComponent<RoutineHost>();
        // The host is added on first need and found again afterwards.
        if (!host) host = gameObject()->AddComponent<RoutineHost>();
        host->StartRoutine(FirstLoad(index));
        return;
    }
    // The panel may still be up with the error from OnSceneLoadFail, whose button leads here
    // through Open.
    HideLoadingPanel();
    Close();
    d->data.series[static_cast<size_t>(index)].Set();
}

Routine SeriesMenu::FirstLoad(int index) {
    _loading = true;
    Close();
    if (LoadingScreen* screen = loadingScreen.get()) {
        screen->SetStatusText("LOADING_PRODUCTS", "Loading products");
        screen->Show();
    }
    // Initialize is a plain call that does not yield, so nothing new is drawn until it returns.
    // The pause of 0.3 seconds gives the loading line time to appear first.
    co_await Wait::Seconds(kLabelWait);
    ResourceLookup::Initialize();
    _loading = false;
    // Fetched again because the dealer or its series list may have changed during the wait. Only
    // the upper bound needs another test: OnSelectSeries has already refused negative indices.
    Dealer* d = dealer.get();
    if (d && static_cast<size_t>(index) < d->data.series.size()) d->data.series[static_cast<size_t>(index)].Set();
    if (Gallery* g = gallery.get()) g->Download();
    HideLoadingPanel();
    // Opened only after this first load, once the loading screen is out of the way.
    if (WindowBase* info = infoWindow.get()) info->Open();
}

void SeriesMenu::OnSceneLoadFail(const std::string& id, const std::string& message) {
    Log::Warning("Load sceneID " + id + " failed with message: " + message, this);
    LoadingScreen* screen = loadingScreen.get();
    if (!screen) return;
    screen->SetStatusText("COULD_NOT_FIND_SCENEID", "Error, couldn't find sceneID");
    // The button's handler may outlive this menu, so it holds a reference and does nothing once
    // the menu is gone.
    Ref<SeriesMenu> self = this;
    screen->SetCustomButton(DVar::GetString("CONTINUE", "Continue"), [self] {
        if (SeriesMenu* menu = self.get()) menu->Open();
    });
}
