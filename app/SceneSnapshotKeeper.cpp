/*
 * Opens a stored scene once per component, as soon as the room counts as shown, and writes the
 * room's snapshot on Ctrl+S. Update drives both and sets _opened before it calls Open, which takes
 * either the file route or the service route. Both routes report trouble through Fail and log the
 * product count on success.
 */
#include "app/SceneSnapshotKeeper.h"

#include <fstream>

#include "catalogue/CatalogueServices.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/DealerData.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "ui/StartupState.h"

SKARVO_DEFINE_TYPE(SceneSnapshotKeeper)

void SceneSnapshotKeeper::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("sceneID", sceneID);
    r.Field("sceneFile", sceneFile);
    r.Field("saveFile", saveFile);
}

bool SceneSnapshotKeeper::RoomShown() {
    // Choosing the first series empties the room, so a scene opened before would be lost.
    const StartupState::Step step = StartupState::Current();
    // Step Room without a current series keeps the scene waiting; step None lets it open at once.
    return step == StartupState::Step::None || (step == StartupState::Step::Room && DealerData::Series::current());
}

void SceneSnapshotKeeper::Update() {
    if (!_opened && RoomShown()) {
        // Set before the attempt, so an open that fails is not tried again on the next frame.
        _opened = true;
        Open();
    }
    // Judged from each press with the modifiers it came with: Ctrl and S both
    // pressed and released between two slow frames still save.
    for (const KeyEvent& e : Input::keyEvents())
        if (e.down && e.control() && e.key == KeyCode::S) Save(saveFile.empty() ? kDefaultSaveFile : saveFile);
}

void SceneSnapshotKeeper::Open() {
    // The file wins when both fields are set. With neither set nothing is opened, and since
    // _opened is already true, fields filled in later have no effect.
    if (!sceneFile.empty()) {
        OpenFile(sceneFile);
    } else if (!sceneID.empty()) {
        // The reply can arrive after this component is gone, so both callbacks hold a Ref and test
        // it before use.
        Ref<SceneSnapshotKeeper> self(this);
        _request = SceneLoader::LoadFromId(
            sceneID,
            [self](const std::string& reason) {
                if (SceneSnapshotKeeper* k = self.get()) k->Fail(reason);
            },
            [self](const SerializedScene& scene) {
                Log::Info("Opened scene " + (self ? self->sceneID : std::string()) + " with " +
                          std::to_string(scene.products.size()) + " products");
            });
    }
}

void SceneSnapshotKeeper::OpenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("Cannot read " + path);
        return;
    }
    // One byte more than a snapshot may have is enough to refuse it.
    std::string text;
    text.resize(SerializedScene::kMaxTextBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
    // many bytes arrived, so the text shrinks to exactly those.
    text.resize(static_cast<size_t>(in.gcount()));
    SceneLoader::OnLoadedScene(
        {text},
        [this](const std::string& reason) {
            Fail(reason);
        },
        [&path](const SerializedScene& scene) {
            Log::Info("Opened " + path + " with " + std::to_string(scene.products.size()) + " products");
        });
}

void SceneSnapshotKeeper::Fail(const std::string& reason) {
    _failure = reason;
    Log::Error("Scene could not be opened: " + reason, this);
    CatalogueServices::ShowPopup(CatalogueServices::GetText("COULD_NOT_FIND_SCENEID", "Could not open the scene"),
                                 reason, CatalogueServices::GetText("POPUP_OK", "OK"));
}

bool SceneSnapshotKeeper::Save(const std::string& path) {
    // Packed before the file is opened, because opening with trunc empties the previous snapshot.
    const std::string text = SerializedScene::PackFromScene().ToJson();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write error that only appears then, such as a full disk, is
    // caught by the test below.
    out.close();
    if (!out) {
        Log::Error("Scene could not be saved to " + path, this);
        return false;
    }
    Log::Info("Scene saved to " + path, this);
    return true;
}
