#pragma once
#include <string>
#include <vector>

#include "catalogue/DVarString.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "ui/WindowBase.h"

class ButtonTemplate;
class Gallery;
class GameObject;
class UILabel;
class UITablePlus;

// The stored rooms of the current series as picture tiles; a tile reopens
// its room. The list is fetched on demand and again every 2 s while that
// fails, the failure said with a button that tries again at once.
class GallerySelector : public WindowBase {
    SKARVO_TYPE(GallerySelector, WindowBase)

public:
    static constexpr int kMinTiles = 16;
    static constexpr float kRetryDelay = 2.0f;

    Ref<UITablePlus> table;
    Ref<ButtonTemplate> buttonTemplate;
    Ref<Gallery> gallery;
    DVarString downloading{"GALLERY_DOWNLOADING", "Loading stored rooms"};
    DVarString downloadFailed{"GALLERY_DOWNLOAD_FAILED",
                              "The stored rooms could not be loaded. Check the connection and try again."};
    DVarString downloadingScene{"GALLERY_DOWNLOADING_SCENE", "Opening the room"};
    DVarString downloadSceneFailed{"GALLERY_SCENE_FAILED", "The room could not be opened"};
    Ref<UILabel> downloadingLabel;
    Ref<GameObject> loadingOverlay;
    DVarString noScenes{"GALLERY_EMPTY", "No stored rooms for this series yet"};
    // Shown while the list could not be had.
    Ref<GameObject> retryButton;

    void Open() override;
    void Setup();
    // Opens the tile's room, after asking when it would replace the customer's.
    void LoadScene(int index);
    // The list fetched again now, after a failure.
    void Retry();

    const std::vector<Ref<ButtonTemplate>>& tiles() const { return btns; }

    void Reflect(Reflector& r) override;

private:
    void ShowStatus(const std::string& text);
    void ShowRetry(bool shown);
    void DownloadList();
    void DLFailed(const std::string& message);
    void OpenScene(const std::string& sceneID);
    void PictureFailed(int setupRun);
    void StartRoutine(Routine routine);
    Routine WaitForDownload();
    Routine WaitAndRetry();

    std::vector<Ref<ButtonTemplate>> btns;
    int _setupRun = 0;
    bool _listChecked = false;
};
