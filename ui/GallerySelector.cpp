/*
 * Fills a window with one tile per stored room of the current series and opens the room whose tile
 * is clicked. Setup is the centre: it either starts or awaits the list download, which leads back
 * to Setup on success, or builds the tiles from the finished list. A click passes through
 * LoadScene, a confirmation and OpenScene, which closes the window once the scene has arrived.
 * Downloads and prompts answer later, so their callbacks hold a Ref to the window and check it
 * before use.
 */
#include "ui/GallerySelector.h"

#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "data/server/ImageDownloader.h"
#include "data/text/DVar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/RoutineHost.h"
#include "platform/system/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "ui/ButtonTemplate.h"
#include "ui/LoadSceneButton.h"
#include "ui/ReplaceRoomPrompt.h"
#include "ui/UITablePlus.h"

SKARVO_DEFINE_TYPE(GallerySelector)

namespace {
// Switches the drawn parts and the button together; a template may lack some of them, so each is
// checked.
void SetTileUsed(ButtonTemplate* tile, bool used) {
    if (UILabel* l = tile->label.get()) l->SetEnabled(used);
    if (UITexture* t = tile->texture.get()) t->SetEnabled(used);
    if (UISprite* s = tile->sprite.get()) s->SetEnabled(used);
    if (UIButton* b = tile->button.get()) b->SetEnabled(used);
}
}  // namespace

void GallerySelector::Open() {
    Setup();
    WindowBase::Open();
}

// Also hides the retry button, so a caller that wants it must call ShowRetry(true) afterwards, as
// DLFailed does.
void GallerySelector::ShowStatus(const std::string& text) {
    if (GameObject* o = loadingOverlay.get()) o->SetActive(true);
    if (UILabel* l = downloadingLabel.get()) {
        l->SetEnabled(true);
        l->SetText(text);
    }
    ShowRetry(false);
}

void GallerySelector::ShowRetry(bool shown) {
    if (GameObject* b = retryButton.get()) b->SetActive(shown);
}

// The host component is added on first use and found again by later calls.
void GallerySelector::StartRoutine(Routine routine) {
    RoutineHost* host = gameObject()->GetComponent<RoutineHost>();
    if (!host) host = gameObject()->AddComponent<RoutineHost>();
    host->StartRoutine(std::move(routine));
}

// Can run many times on the same window: tiles are reused, and every state it can meet is handled
// from the start.
void GallerySelector::Setup() {
    Log::Info("GallerySelector Setup", this);
    Gallery* g = gallery.get();
    if (!g) return;
    // A download already under way may have been started elsewhere, with callbacks that do not
    // reach this window, so its end is polled for instead.
    if (g->IsDownloading()) {
        ShowStatus(downloading.Value());
        StartRoutine(WaitForDownload());
        return;
    }
    if (!g->IsDownloaded()) {
        ShowStatus(downloading.Value());
        // Success calls Setup again, which then gets past both checks.
        DownloadList();
        return;
    }
    if (GameObject* o = loadingOverlay.get()) o->SetActive(false);
    ShowRetry(false);

    const DealerData::Series* series = DealerData::Series::current();
    // These pointers refer into the gallery's own list and serve only this pass. With no current
    // series the vector stays empty and the window says there are no rooms.
    std::vector<const GalleryData::Scene*> scenes;
    for (const GalleryData::Scene& s : g->data.scenes)
        if (series && s.seriesID == series->serieID) scenes.push_back(&s);
    // An empty series says so instead of showing a grid of blank tiles.
    if (UILabel* l = downloadingLabel.get()) {
        l->SetEnabled(scenes.empty());
        if (scenes.empty()) l->SetText(noScenes.Value());
    }
    // At least kMinTiles tiles are kept: 3 rooms give 16 tiles, 13 of them hidden, while 20 rooms
    // give 20. Going back from 20 rooms to 3 removes the last four.
    const size_t n = std::max<size_t>(scenes.size(), kMinTiles);
    ButtonTemplate* pattern = buttonTemplate.get();
    while (pattern && btns.size() < n)
        btns.push_back(pattern->CreateCopy());
    while (btns.size() > n) {
        if (ButtonTemplate* extra = btns.back().get()) {
            extra->gameObject()->SetActive(false);
            Destroy(extra->gameObject());
        }
        btns.pop_back();
    }
    // A new run number makes late picture failures of earlier setups recognisable, and clearing
    // the flag allows this run one list check of its own.
    ++_setupRun;
    _listChecked = false;
    Ref<GallerySelector> self(this);
    for (size_t i = 0; i < btns.size(); ++i) {
        ButtonTemplate* tile = btns[i].get();
        if (!tile) continue;
        // Tiles without a room are kept for later setups, out of sight.
        tile->gameObject()->SetActive(i < scenes.size());
        if (i >= scenes.size()) {
            SetTileUsed(tile, false);
            continue;
        }
        SetTileUsed(tile, true);
        tile->gameObject()->name = scenes[i]->sceneID;
        // An entry's name is a display-text key, so each language has its own caption.
        if (UILabel* l = tile->label.get()) l->SetText(DVar::GetString(scenes[i]->name, scenes[i]->name));
        // The callback holds the texture itself, so a picture that arrives after its tile was
        // removed finds a null Ref and is dropped.
        Ref<UITexture> picture = tile->texture;
        Ombrix::ServerUtilities::ImageDownloader::Download(
            g->data.ThumbnailAddress(*scenes[i]),
            [picture](std::shared_ptr<UIImage> image) {
                if (UITexture* t = picture.get()) t->SetImage(std::move(image));
            },
            [self, run = _setupRun](const std::string& message) {
                Log::Warning(message);
                if (GallerySelector* s = self.get()) s->PictureFailed(run);
            });
        if (UIButton* b = tile->button.get()) {
            const int index = static_cast<int>(i);
            // Tiles keep their listeners between setups; without this, a click on a reused tile
            // would also run the listeners of earlier setups.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([self, index] {
                if (GallerySelector* s = self.get()) s->LoadScene(index);
            });
        }
    }
    // Positions depend on which tiles are active, so the table is laid out after the loop, and the
    // scroll view is reset after that.
    if (UITablePlus* t = table.get()) {
        t->Reposition();
        if (auto* view = t->gameObject()->GetComponentInParent<UIScrollView>()) view->ResetPosition();
    }
}

void GallerySelector::DownloadList() {
    Gallery* g = gallery.get();
    if (!g) return;
    Ref<GallerySelector> self(this);
    g->Download(
        [self](const std::string& message) {
            if (GallerySelector* s = self.get()) s->DLFailed(message);
        },
        [self] {
            if (GallerySelector* s = self.get()) s->Setup();
        });
}

// A picture that does not come may mean the service is gone: the list, asked
// for once more, tells. If it comes the tile just stays without its picture.
void GallerySelector::PictureFailed(int setupRun) {
    Gallery* g = gallery.get();
    // Only the first failure of the latest run goes on: if ten pictures of run 4 fail, one list
    // request is made, and a failure left from run 3 is ignored.
    if (setupRun != _setupRun || _listChecked || !g || g->IsDownloading()) return;
    _listChecked = true;
    Ref<GallerySelector> self(this);
    // Success does nothing on purpose. Calling Setup here would request the same pictures again,
    // and one that keeps failing would start an endless round.
    g->Download(
        [self](const std::string& message) {
            if (GallerySelector* s = self.get()) s->DLFailed(message);
        },
        [] {});
}

// Gallery is tested anew after each frame because it may disappear during the wait; a missing
// gallery ends as a failed download.
Routine GallerySelector::WaitForDownload() {
    while (gallery && gallery->IsDownloading())
        co_await Wait::NextFrame();
    if (gallery && gallery->IsDownloaded())
        Setup();
    else
        DLFailed(downloadFailed.Value());
}

// The customer reads what happened and what to do; the service's own words go to the log.
void GallerySelector::DLFailed(const std::string& message) {
    Log::Warning("The stored rooms could not be loaded: " + message, this);
    // This order matters, since ShowStatus hides the button that the next line shows.
    ShowStatus(downloadFailed.Value());
    ShowRetry(true);
    StartRoutine(WaitAndRetry());
}

// Quietly: the failure stays on screen until a try succeeds.
Routine GallerySelector::WaitAndRetry() {
    co_await Wait::Seconds(kRetryDelay);
    // Returning here is enough, because the running download reports its own result.
    if (gallery && gallery->IsDownloading()) co_return;  // a Retry came first
    DownloadList();
}

void GallerySelector::Retry() {
    // Unlike the timed retry, this replaces the failure text at once, so the customer sees that
    // the press was taken.
    ShowStatus(downloading.Value());
    if (gallery && gallery->IsDownloading())
        StartRoutine(WaitForDownload());
    else
        DownloadList();
}

void GallerySelector::LoadScene(int index) {
    Gallery* g = gallery.get();
    const DealerData::Series* series = DealerData::Series::current();
    // Must filter in the same order as Setup, because the index counts within the current series:
    // index 2 is the third matching scene, not the third of the whole list.
    std::vector<const GalleryData::Scene*> scenes;
    if (g)
        for (const GalleryData::Scene& s : g->data.scenes)
            if (series && s.seriesID == series->serieID) scenes.push_back(&s);
    // The list or the series may have changed since the tile was built, so an index beyond the
    // present matches is ignored.
    if (index < 0 || static_cast<size_t>(index) >= scenes.size()) return;
    Ref<GallerySelector> self(this);
    // Copied because the answer to the prompt comes later, when a pointer into the gallery's list
    // might no longer hold.
    const std::string id = scenes[static_cast<size_t>(index)]->sceneID;
    ReplaceRoomPrompt::Ask(DVar::GetString("OPEN_STORED_ROOM_TITLE", "Open this stored room?"), [self, id] {
        if (GallerySelector* s = self.get()) s->OpenScene(id);
    });
}

void GallerySelector::OpenScene(const std::string& sceneID) {
    ShowStatus(downloadingScene.Value());
    Ref<GallerySelector> self(this);
    SceneLoader::LoadFromId(
        sceneID,
        [self](const std::string& message) {
            GallerySelector* s = self.get();
            if (!s) return;
            Log::Warning(message, s);
            s->ShowStatus(s->downloadSceneFailed.Value());
            // After kRetryDelay the list is fetched again, and the Setup that follows hides this
            // message and brings the tiles back. The scene itself is not retried.
            s->StartRoutine(s->WaitAndRetry());
        },
        [self](const SerializedScene& scene) {
            GallerySelector* s = self.get();
            if (!s) return;
            s->Close();
            LoadSceneButton::RestoreRoomView(scene, Dealer::loaded(), nullptr);
        });
}

void GallerySelector::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("table", table);
    r.Field("buttonTemplate", buttonTemplate);
    r.Field("gallery", gallery);
    r.Field("downloading", downloading);
    r.Field("downloadFailed", downloadFailed);
    r.Field("downloadingScene", downloadingScene);
    r.Field("downloadSceneFailed", downloadSceneFailed);
    r.Field("downloadingLabel", downloadingLabel);
    r.Field("loadingOverlay", loadingOverlay);
    r.Field("noScenes", noScenes);
    r.Field("retryButton", retryButton);
    r.Method("Retry", &GallerySelector::Retry);
}
