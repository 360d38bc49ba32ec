/*
 * A click asks first, then Load fetches the stored room by sceneId; on success onSuccess fires and
 * RestoreRoomView brings back the room view and sets the series. The callbacks hold a Ref instead
 * of a bare pointer, because the button may be gone when an answer comes. RestoreRoomView is
 * static and gets all it needs as arguments, so it works without a button.
 */
#include "ui/LoadSceneButton.h"

#include "core/ZarnCamera.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UIPanel.h"
#include "ui/ArViewSwitch.h"
#include "ui/LeftMenu.h"
#include "ui/ReplaceRoomPrompt.h"
#include "ui/TovikNav.h"

SKARVO_DEFINE_TYPE(LoadSceneButton)

void LoadSceneButton::OnClick() {
    Ref<LoadSceneButton> self(this);
    ReplaceRoomPrompt::Ask(DVar::GetString("OPEN_STORED_ROOM_TITLE", "Open this stored room?"), [self] {
        if (LoadSceneButton* button = self.get()) button->Load();
    });
}

void LoadSceneButton::Load() {
    // The loader replaces the room (and its undo history) once the stored one
    // has arrived: a failed load leaves the customer's room as it was.
    Ref<LoadSceneButton> self(this);
    SceneLoader::LoadFromId(
        sceneId, [](const std::string& message) { Log::Warning("Scene load failed: " + message); },
        [self](const SerializedScene& scene) {
            LoadSceneButton* button = self.get();
            // With the button gone, onSuccess stays silent and the view is not restored either.
            if (!button) return;
            SerializedScene text = scene;
            Log::Info("Scene load success " + text.ToJson(), button);
            button->onSuccess.Invoke();
            RestoreRoomView(scene, button->dealer.get(), button->arCamera.get());
        });
}

void LoadSceneButton::RestoreRoomView(const SerializedScene& scene, Dealer* dealer, GameObject* arCamera) {
    ArViewSwitch::ShowArView(false);
    // The AR camera goes off before the orbit camera comes on, so the two do not overlap.
    if (GameObject* ar = ArViewSwitch::ArCameraObject(arCamera)) ar->SetActive(false);
    if (auto* orbit = StandardConfigurator::ZarnCamera::instance) orbit->gameObject()->SetActive(true);
    if (LeftMenu* left = LeftMenu::instance()) {
        if (UIPanel* panel = left->panel.get()) panel->alpha = 1;
    }
    if (TovikNav* nav = TovikNav::instance()) nav->Show();
    ArViewSwitch::SetActiveMarkers(scene.seriesID);
    // The loaded dealer stands in for a missing one. With neither, the view is back but the series
    // stays as it was.
    if (!dealer) dealer = Dealer::loaded();
    if (!dealer) return;
    // An id the dealer does not have leaves the current series in place and only logs a warning.
    if (const DealerData::Series* series = dealer->GetSeriesByID(scene.seriesID)) {
        series->Set();
        Log::Info("Set series");
    } else {
        Log::Warning("Series with id " + std::to_string(scene.seriesID) + " not found");
    }
}

void LoadSceneButton::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("sceneId", sceneId);
    r.Field("arCamera", arCamera);
    r.Field("dealer", dealer);
    r.Field("onSuccess", onSuccess);
}
