/*
 * Runs a three-phase machine, one step per Update: waiting until the room shows, offering the kept
 * snapshot through the popup, then keeping. StartKeeping is the single way into the last phase,
 * which is not left again, and it takes the current signature as the baseline. From there Keep
 * compares signatures to notice a change, and Write packs the scene, turns it into JSON and
 * stores, skips or removes the file. The pending and failed flags carry the outcome to Flush,
 * which can write ahead of the delay.
 */
#include "app/RoomAutosave.h"

#include "app/SceneSnapshotKeeper.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/RuntimeUndo.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Dealer.h"
#include "data/server/DealerData.h"
#include "data/text/DVar.h"
#include "platform/input/Input.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/StoredFile.h"
#include "platform/system/Time.h"
#include "platform/ui/UILabel.h"
#include "ui/GenericPopup.h"
#include "ui/LoadSceneButton.h"
#include "ui/StartupState.h"

SKARVO_DEFINE_TYPE(RoomAutosave)

namespace {
bool PointerHeld() {
    return Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2) || Input::touchCount() > 0;
}

// `from` must not be empty: an empty string is found at every position and the loop would not end.
// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. With "#" and "12", "(# products)" becomes "(12 products)".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

void RoomAutosave::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("delay", delay);
}

RoomAutosave::Signature RoomAutosave::Now() {
    // The LED driver and fader counts are the customer's too, but no undo step.
    return {StandardConfigurator::RuntimeUndo::changes(), SkarvoProductOverview::driverCountOffset(),
            SkarvoProductOverview::faderCountOffset()};
}

bool RoomAutosave::RoomShown() {
    const StartupState::Step step = StartupState::Current();
    return step == StartupState::Step::None || (step == StartupState::Step::Room && DealerData::Series::current());
}

// A keeper may still be loading its room; Wait holds back until none is, so the baseline is not
// taken halfway through.
bool RoomAutosave::StoredRoomOpening() {
    for (SceneSnapshotKeeper* keeper : World::Current().FindObjectsOfType<SceneSnapshotKeeper>())
        if (keeper->opening()) return true;
    return false;
}

bool RoomAutosave::StoredRoomAsked() {
    for (SceneSnapshotKeeper* keeper : World::Current().FindObjectsOfType<SceneSnapshotKeeper>())
        if (!keeper->sceneID.empty() || !keeper->sceneFile.empty()) return true;
    return false;
}

void RoomAutosave::Update() {
    switch (_phase) {
        case Phase::Waiting:
            Wait();
            break;
        case Phase::Offering:
            Offer();
            break;
        case Phase::Keeping:
            Keep();
            break;
    }
}

void RoomAutosave::Wait() {
    if (!RoomShown() || StoredRoomOpening()) return;
    // The page's ?id= is opened by a keeper made once the room shows.
    if (!ExternalSceneIDLoader::sceneID.empty() && !StoredRoomAsked()) return;
    if (StoredRoomAsked()) {
        StartKeeping();
        return;
    }
    std::string text;
    SerializedScene kept;
    std::string error;
    if (!StoredFile::Read(kName, text)) {
        StartKeeping();
        return;
    }
    // An unreadable snapshot is only logged; its file stays until a later Write replaces or
    // removes it.
    if (!SerializedScene::FromJson(text, kept, error)) {
        Log::Warning("The kept room at " + StoredFile::Location(kName) + " cannot be read: " + error, this);
        StartKeeping();
        return;
    }
    if (kept.products.empty()) {
        StartKeeping();
        return;
    }
    _offered = std::move(text);
    _offeredProducts = kept.products.size();
    _phase = Phase::Offering;
    Offer();
}

void RoomAutosave::Offer() {
    GenericPopup* popup = GenericPopup::instance();
    if (!popup) {
        StartKeeping();
        return;
    }
    const bool ours = popup->title && popup->title->text() == _title;
    if (_asked && popup->visible() && !ours) _asked = false;  // another notice took the popup: asked again later
    // Reached on every frame of the offering phase: nothing moves on while a popup is up, be it
    // this question or another notice.
    if (popup->visible()) return;
    if (_asked) {
        // Dismissed without "Yes": the kept room stays until this one changes.
        Log::Info("The kept room was not opened", this);
        StartKeeping();
        return;
    }
    _title = DVar::GetString("AUTOSAVE_TITLE", "Continue where you left off?");
    const std::string text = ReplaceAll(
        DVar::GetString("AUTOSAVE_TEXT", "The room you worked on last (# products) was kept. Open it again?"), "#",
        std::to_string(_offeredProducts));
    Ref<RoomAutosave> self(this);
    popup->ShowPopup(_title, text, DVar::GetString("POPUP_NO", "No"), DVar::GetString("POPUP_YES", "Yes"), [self] {
        if (RoomAutosave* autosave = self.get()) autosave->Restore();
    });
    _asked = true;
}

void RoomAutosave::Restore() {
    // Taken out first, because StartKeeping clears _offered.
    const std::string text = std::move(_offered);
    _offered.clear();
    Ref<RoomAutosave> self(this);
    SceneLoader::OnLoadedScene(
        {text},
        [self](const std::string& reason) { Log::Warning("The kept room could not be opened: " + reason, self.get()); },
        [self](const SerializedScene& scene) {
            Log::Info("Opened the kept room with " + std::to_string(scene.products.size()) + " products", self.get());
            LoadSceneButton::RestoreRoomView(scene, Dealer::loaded(), nullptr);
        });
    StartKeeping();
}

void RoomAutosave::StartKeeping() {
    _phase = Phase::Keeping;
    _offered.clear();
    // What the room holds now counts as seen, so only a later difference leads to a write.
    _seen = Now();
    _pending = false;
}

void RoomAutosave::Keep() {
    const Signature now = Now();
    if (!(now == _seen)) {
        _seen = now;
        _pending = true;
        // Each new change moves the deadline: with a delay of 0.5, changes at 10.0 and 10.3 are
        // written once, from 10.8 on.
        _dueAt = Time::time() + delay;
    }
    // Not in the middle of a drag: the room is written as it is let go.
    if (_pending && Time::time() >= _dueAt && !PointerHeld()) Write();
}

void RoomAutosave::Write() {
    _pending = false;
    SerializedScene scene = SerializedScene::PackFromScene();
    if (scene.products.empty()) {
        // Forgotten along with the file, so the same room built again is not taken for already
        // stored.
        _written.clear();
        _failed = !StoredFile::Remove(kName);
        return;
    }
    std::string text = scene.ToJson();
    // The signature can move while the room packs to the same text, for instance after a change
    // and its undo; the stored file already holds it.
    if (text == _written) {
        _failed = false;
        return;
    }
    if (!StoredFile::Write(kName, text)) {
        // Logged for the first failure in a row only. Keep does not retry by itself; the next
        // change or Flush does.
        if (!_failed) Log::Warning("The room could not be kept at " + StoredFile::Location(kName), this);
        _failed = true;
        return;
    }
    _written = std::move(text);
    _failed = false;
}

// Before the keeping phase nothing is pending or failed, so this writes nothing and returns true,
// leaving an unanswered offer's file alone.
bool RoomAutosave::Flush() {
    // A write that failed is tried once more: the storage may have room again.
    if (_phase == Phase::Keeping && (_pending || _failed)) Write();
    return !unsaved();
}
