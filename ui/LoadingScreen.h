#pragma once
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Dealer;
class ExternalSceneIDLoader;
class GameObject;
class Pricelist;
class UIButton;
class UILabel;
class UIPanel;
class UIWidget;
class WindowBase;
namespace Ombrix::ServerUtilities {
class ServerDataDownloader;
}

// The screen shown while the start-up downloads run: it starts the first-run
// downloads (no country chosen yet) or the main ones, shows their progress,
// and when one fails says so in plain words with a Retry button. A dealer
// named by the page that the service does not know is dropped: the country
// choice follows, saying so, and the country's own dealer is used. So does a
// stored country that the service's list no longer has.
class LoadingScreen : public Component {
    SKARVO_TYPE(LoadingScreen, Component)

public:
    using Downloader = Ombrix::ServerUtilities::ServerDataDownloader;
    static constexpr const char* kCountryKey = "skarvo_countryID";

    static LoadingScreen* instance();
    // A country chosen from outside (the command line): used instead of the
    // stored one, which it never overwrites. 0 for none.
    static inline int32_t countryOverride = 0;

    Ref<Downloader> serverDataDownloader;
    Ref<Downloader> serverDataDownloaderDealer;
    Ref<Downloader> serverDataDownloaderFirst;
    Ref<Dealer> dealer;
    Ref<Pricelist> pricelist;
    Ref<ExternalSceneIDLoader> externalIDLoader;
    Ref<UIPanel> panel;
    Ref<UILabel> label;
    Ref<WindowBase> countrySelect;
    // The bar's track and its fill, which grows from the track's left edge.
    Ref<UIWidget> progressBar;
    Ref<UIWidget> progressFill;
    // Shown with the error text; its click retries the run that failed.
    Ref<GameObject> retryButton;

    // The start step: show the screen and load.
    void Begin();
    // First-run downloads, or the main ones for the stored (or given) country.
    void Load();
    // Loads for the dealer named by the host page, falling back to Load.
    void DealerCheck();
    // The dealer downloads, for the address already set on `dealer`.
    void LoadDealer();
    // An action button that runs `onClick` once and hides itself.
    void SetCustomButton(const std::string& caption, std::function<void()> onClick);
    // The status line: a display-text key and its fallback.
    void SetStatusText(const std::string& key, const std::string& fallback) { SetStatus(key, fallback); }
    void HideCustomButton();

    // The downloads' progress; the bar shows the lesser of it and the renderer's preparation.
    void SetProgress(float progress);
    // A start-up download failed: the cause goes to the log, the screen says what to do.
    void ShowError(const std::string& error);
    void Retry();
    // The page's dealer is unknown: it is dropped and the country choice asked for, with a notice.
    void ChooseCountryInstead();
    // The downloads are done: the room view shows.
    void Finish();
    void Show();
    // Hidden once the renderer has prepared the room's first frames (it stays until then).
    void Hide();

    bool visible() const;
    bool errorShown() const { return _errorShown; }
    float progress() const { return _progress; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

    static constexpr const char* kUnknownDealerKey = "DEALER_NOT_FOUND";
    static constexpr const char* kUnknownDealerText =
        "The dealer in your link was not found. Choose your country to go on with its dealer.";
    static constexpr const char* kUnknownCountryKey = "COUNTRY_NOT_FOUND";
    static constexpr const char* kUnknownCountryText = "Your country was not found. Choose your country again.";

private:
    void Run(Downloader* downloader);
    // The country the main downloads use: the given one, else the stored one; 0 for none.
    static int32_t ChosenCountry();
    // The chosen country is missing from the downloaded country list.
    bool ChosenCountryUnknown() const;
    // The first-run downloads, then the country choice with a notice.
    void AskForCountry(const std::string& noticeKey, const std::string& noticeText, int32_t textsCountry);
    void DealerFailed(const std::string& error);
    // Drops the page's dealer when `error` is about it; true when it was dropped.
    static bool DropPageDealer(const std::string& error);
    // The status text by display-text key; it follows each new text table.
    void SetStatus(const std::string& key, const std::string& fallback);
    void ApplyStatus();
    void ShowProgress();

    Ref<UILabel> customButtonLabel;
    Ref<UIButton> customButtonTrigger;
    Ref<Downloader> _lastRun;
    std::string _statusKey = "LOADING";
    std::string _statusFallback = "Loading";
    int _textListener = 0;
    bool _errorShown = false;
    bool _hideWhenPrepared = false;
    float _progress = 0;
};
