#pragma once
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class Dealer;
class DealerLogin;
class Gallery;
class LoadingScreen;
class LogoResources;
class Routine;
class UIButton;
class UISprite;

// Puts the app into the room view of a series: empties the room and the undo
// history, shows the room camera, the left menu and the navigation bar, and
// makes the series current, which fills the left product menu. The first
// time it also builds the product registry, behind a "Loading products"
// line. It never shows as a window itself.
class SeriesMenu : public WindowBase {
    SKARVO_TYPE(SeriesMenu, WindowBase)

public:
    struct SeriesButtons {
        Ref<GameObject> container;
        std::vector<Ref<UIButton>> buttons;
        std::vector<Ref<UISprite>> sprite;
        void ClearListeners();
        void Reflect(Reflector& r);
    };

    static constexpr float kLabelWait = 0.3f;

    Ref<Dealer> dealer;
    Ref<Gallery> gallery;
    Ref<LogoResources> logoResources;
    Ref<DealerLogin> loginScreen;
    Ref<LoadingScreen> loadingScreen;
    Ref<WindowBase> infoWindow;
    SeriesButtons screen1, screen2, screen3, screen4;
    Ref<GameObject> arCamera;

    // Start over with the dealer's first series.
    void Open() override;
    void Close() override;
    void OnSelectSeries(int index);
    void OnSceneLoadFail(const std::string& id, const std::string& message);

    // Destroys every placed product and forgets the undo history.
    static void EmptyRoom();
    // The first-load routine is waiting or building.
    bool loading() const { return _loading; }

    void Reflect(Reflector& r) override;

private:
    Routine FirstLoad(int index);
    void HideLoadingPanel();

    bool _loading = false;
};
