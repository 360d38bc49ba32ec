/*
 * Picks the download list for this start and keeps the screen in step with it. Begin goes to
 * DealerCheck once the host page has answered, or straight to Load; both lead to Run, which keeps
 * the list in _lastRun for Retry and ChosenCountryUnknown. Country and dealer address have to be
 * set before Run starts the list. On failure ShowError either has the country chosen again or
 * offers a retry; on success Finish calls Hide, which may leave the panel up until the renderer is
 * ready.
 */
#include "ui/LoadingScreen.h"

#include <algorithm>

#include "catalogue/CatalogueServices.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Countries.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerDataDownloader.h"
#include "data/text/DVar.h"
#include "platform/render/Graphics.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"
#include "ui/CountrySelector.h"
#include "ui/StartupState.h"
#include "ui/WindowBase.h"

SKARVO_DEFINE_TYPE(LoadingScreen)

namespace {
// The comma expression registers the hook during static initialisation and then yields true, so
// there is a value to store. countryOverride is static and would otherwise survive a reset of the
// world.
const bool g_resetHook = (World::AddResetHook([] { LoadingScreen::countryOverride = 0; }), true);
}  // namespace

LoadingScreen* LoadingScreen::instance() {
    return ClassInstance<LoadingScreen>::get();
}

void LoadingScreen::Awake() {
    ClassInstance<LoadingScreen>::Set(this);
    // Without a start-up flow there is nothing over the room.
    CatalogueServices::roomShown = [] { return !instance() || StartupState::Current() == StartupState::Step::Room; };
    Ref<LoadingScreen> self(this);
    // The status is looked up again with each text table, since the first one is set before any
    // download of this start has brought its texts.
    _textListener = DVar::onDataLoaded().AddListener([self] {
        if (LoadingScreen* s = self.get()) s->ApplyStatus();
    });
    if (retryButton) retryButton->SetActive(false);
    HideCustomButton();
}

void LoadingScreen::Start() {
    Begin();
}

void LoadingScreen::OnDestroy() {
    // If another screen has registered itself meanwhile, roomShown is left to that one. An empty
    // instance() means nobody took over, so it is cleared.
    if (instance() == this || !instance()) CatalogueServices::roomShown = nullptr;
    if (_textListener) DVar::onDataLoaded().RemoveListener(_textListener);
    _textListener = 0;
}

void LoadingScreen::Begin() {
    Show();
    // In a web page the page's attributes may name the dealer: wait for them first.
    if (HostPage::HasPage() && externalIDLoader) {
        Ref<LoadingScreen> self(this);
        externalIDLoader->LoadFromWeb([self] {
            if (LoadingScreen* s = self.get()) s->DealerCheck();
        });
        // Load must not run yet: DealerCheck calls it when the page names no dealer.
        return;
    }
    Load();
}

void LoadingScreen::Load() {
    if (!pricelist || !dealer) {
        Log::Error("The loading screen has no price list or dealer data set", this);
        return;
    }
    SetStatus("LOADING", "Loading");
    const int32_t country = ChosenCountry();
    if (country > 0) {
        pricelist->countryId = country;
        // Clears an address left from a page's dealer, so the run uses the country's own.
        dealer->SetEmail("");
        Run(serverDataDownloader.get());
    } else {
        pricelist->countryId = 1;
        Run(serverDataDownloaderFirst.get());
    }
}

void LoadingScreen::DealerCheck() {
    const std::string& id = ExternalSceneIDLoader::dealerID;
    if (id.empty() || !dealer) {
        Log::Info("No dealer. Continuing load as normal", this);
        Load();
        return;
    }
    // The address has to be in place before Download, which fetches the dealer it names.
    dealer->SetEmail(id);
    Ref<LoadingScreen> self(this);
    dealer->Download(
        [self](const std::string& error) {
            if (LoadingScreen* s = self.get()) s->DealerFailed(error);
        },
        [self] {
            LoadingScreen* s = self.get();
            if (!s) return;
            // dealer and pricelist are tested again, as they may have gone during the download. A
            // country of 0 or less falls back to Load and with it to the chosen country.
            int32_t country = s->dealer ? s->dealer->data.countryID : 0;
            if (country <= 0 || !s->pricelist) {
                s->Load();
                return;
            }
            // Unlike in Load, the address stays set and the dealer's country is used even when
            // another one is stored.
            s->pricelist->countryId = country;
            s->Run(s->serverDataDownloader.get());
        });
}

void LoadingScreen::DealerFailed(const std::string& error) {
    Log::Warning("Dealer failed download.", this);
    // Only an error that is about the dealer leads to the country choice; after others, such as a
    // lost connection, Load goes on with the chosen country.
    if (DropPageDealer(error)) {
        ChooseCountryInstead();
        return;
    }
    Load();
}

bool LoadingScreen::DropPageDealer(const std::string& error) {
    if (ExternalSceneIDLoader::dealerID.empty()) return false;
    // Copied because the next call may empty the static string, and the log still needs the name.
    const std::string dropped = ExternalSceneIDLoader::dealerID;
    ExternalSceneIDLoader::ClearDealerIfStringContains(error);
    // An id that is still there means the error was about something else. Once it is dropped, a
    // second call returns false at the top, so one bad dealer leads to one new choice.
    if (!ExternalSceneIDLoader::dealerID.empty()) return false;
    Log::Warning("The page's dealer " + dropped + " is not known (" + error + "); the country's dealer is used");
    return true;
}

void LoadingScreen::ChooseCountryInstead() {
    // The texts of the country chosen before, if any, while the choice is made again.
    AskForCountry(kUnknownDealerKey, kUnknownDealerText, ChosenCountry());
}

void LoadingScreen::AskForCountry(const std::string& noticeKey, const std::string& noticeText, int32_t textsCountry) {
    if (!pricelist || !dealer) {
        Log::Error("The loading screen has no price list or dealer data set", this);
        return;
    }
    // countrySelect is declared as a WindowBase; a window of another kind gets no notice, but the
    // downloads run all the same.
    if (auto* selector = dynamic_cast<CountrySelector*>(countrySelect.get()))
        selector->ShowNotice(noticeKey, noticeText);
    SetStatus("LOADING", "Loading");
    pricelist->countryId = textsCountry > 0 ? textsCountry : 1;
    dealer->SetEmail("");
    Run(serverDataDownloaderFirst.get());
}

int32_t LoadingScreen::ChosenCountry() {
    if (countryOverride > 0) return countryOverride;
    // The stored number is passed on unchecked, so callers test for > 0.
    return StoredSettings::HasKey(kCountryKey) ? StoredSettings::GetInt(kCountryKey) : 0;
}

// True only after a run of the main list, with a downloaded country list that lacks the country;
// without that list its absence proves nothing. After AskForCountry _lastRun is the first-run
// list, so a failure there ends in the retry button instead of asking in a circle.
bool LoadingScreen::ChosenCountryUnknown() const {
    auto* selector = dynamic_cast<CountrySelector*>(countrySelect.get());
    const Countries* countries = selector ? selector->countries.get() : nullptr;
    const int32_t country = ChosenCountry();
    return _lastRun.get() == serverDataDownloader.get() && country > 0 && countries && countries->IsDownloaded() &&
           !countries->Has(country);
}

void LoadingScreen::LoadDealer() {
    Run(serverDataDownloaderDealer.get());
}

void LoadingScreen::Run(Downloader* downloader) {
    if (!downloader) {
        Log::Error("The loading screen has no download list for this start", this);
        return;
    }
    // Set before Download, so an error reported during that call would already find the new run
    // and a cleared flag. The lines below undo the swap of bar and button made by ShowError.
    _lastRun = downloader;
    _errorShown = false;
    if (retryButton) retryButton->SetActive(false);
    if (progressBar) progressBar->gameObject()->SetActive(true);
    SetProgress(0);
    downloader->Download();
}

void LoadingScreen::SetStatus(const std::string& key, const std::string& fallback) {
    // Key and fallback are kept, not the finished text, so ApplyStatus can translate again later.
    _statusKey = key;
    _statusFallback = fallback;
    ApplyStatus();
}

void LoadingScreen::ApplyStatus() {
    if (UILabel* l = label.get()) l->SetText(DVar::GetString(_statusKey, _statusFallback));
}

void LoadingScreen::SetCustomButton(const std::string& caption, std::function<void()> onClick) {
    if (UILabel* l = customButtonLabel.get()) l->SetText(caption);
    UIButton* trigger = customButtonTrigger.get();
    if (!trigger) return;
    Ref<LoadingScreen> self(this);
    trigger->SetOnClick([onClick, self] {
        // The action comes first and may destroy this screen, hence the test of self after it.
        if (onClick) onClick();
        if (LoadingScreen* s = self.get()) s->HideCustomButton();
    });
    trigger->gameObject()->SetActive(true);
}

void LoadingScreen::HideCustomButton() {
    if (UIButton* trigger = customButtonTrigger.get()) trigger->gameObject()->SetActive(false);
}

void LoadingScreen::SetProgress(float value) {
    _progress = std::clamp(value, 0.0f, 1.0f);
    ShowProgress();
}

void LoadingScreen::ShowProgress() {
    // Either value can hold the bar back: downloads at 0.8 and preparation at 0.5 show 0.5, which
    // on a track of 201 is 100.5 + 0.5, so 101 pixels. The fill keeps at least 1 pixel.
    const float shown = std::min(_progress, Graphics::backend().PreparationProgress());
    UIWidget* fill = progressFill.get();
    UIWidget* track = progressBar.get();
    if (fill && track) fill->SetWidth(std::max(1, static_cast<int>(track->width() * shown + 0.5f)));
}

void LoadingScreen::Update() {
    if (!visible()) return;
    // Preparation advances without a call of SetProgress, so the bar is redrawn each frame.
    ShowProgress();
    // Completes a Hide that had to wait.
    if (_hideWhenPrepared && Graphics::backend().PreparationProgress() >= 1) Hide();
}

void LoadingScreen::ShowError(const std::string& error) {
    Log::Warning("Start-up download failed: " + error, this);
    // Retrying cannot help a dealer the service does not know.
    if (DropPageDealer(error)) {
        ChooseCountryInstead();
        return;
    }
    // Retrying cannot help a country the service does not list either.
    if (ChosenCountryUnknown()) {
        Log::Warning("The chosen country " + std::to_string(ChosenCountry()) +
                         " is not in the service's list; the country is chosen again",
                     this);
        countryOverride = 0;  // the choice made next must count
        // Texts of country 1, since the chosen id is not in the list.
        AskForCountry(kUnknownCountryKey, kUnknownCountryText, 1);
        return;
    }
    // Further errors of the same run are only logged; Run clears the flag.
    if (_errorShown) return;
    _errorShown = true;
    SetStatus("LOADING_ERROR", "The data could not be loaded. Check the connection and try again.");
    if (progressBar) progressBar->gameObject()->SetActive(false);
    if (retryButton) retryButton->SetActive(true);
}

void LoadingScreen::Retry() {
    // Nothing has been started yet, so there is no list to repeat. Otherwise the same list runs
    // with country and address as they now stand.
    if (!_lastRun) {
        Load();
        return;
    }
    Log::Info("Retrying the start-up downloads", this);
    SetStatus("LOADING", "Loading");
    Run(_lastRun.get());
}

void LoadingScreen::Finish() {
    // With the downloads at 1 the bar shows the preparation alone while Hide waits.
    SetProgress(1);
    Hide();
}

void LoadingScreen::Show() {
    // Cancels a waiting Hide, which would otherwise close the screen just shown.
    _hideWhenPrepared = false;
    if (UIPanel* p = panel.get()) p->alpha = 1;
}

void LoadingScreen::Hide() {
    // A software rasteriser would stall the room's first frames for seconds compiling shaders.
    _hideWhenPrepared = Graphics::backend().PreparationProgress() < 1;
    // The alpha stays at 1, so visible() remains true and Update keeps running until it can call
    // Hide again.
    if (_hideWhenPrepared) return;
    if (UIPanel* p = panel.get()) p->alpha = 0;
}

bool LoadingScreen::visible() const {
    return panel && panel->alpha > 0;
}

void LoadingScreen::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("serverDataDownloader", serverDataDownloader);
    r.Field("serverDataDownloaderDealer", serverDataDownloaderDealer);
    r.Field("serverDataDownloaderFirst", serverDataDownloaderFirst);
    r.Field("dealer", dealer);
    r.Field("pricelist", pricelist);
    r.Field("externalIDLoader", externalIDLoader);
    r.Field("panel", panel);
    r.Field("label", label);
    r.Field("countrySelect", countrySelect);
    r.Field("customButtonLabel", customButtonLabel);
    r.Field("customButtonTrigger", customButtonTrigger);
    r.Field("progressBar", progressBar);
    r.Field("progressFill", progressFill);
    r.Field("retryButton", retryButton);
    r.Method("Begin", &LoadingScreen::Begin);
    r.Method("Load", &LoadingScreen::Load);
    r.Method("DealerCheck", &LoadingScreen::DealerCheck);
    r.Method("HideCustomButton", &LoadingScreen::HideCustomButton);
    r.Method("SetProgress", &LoadingScreen::SetProgress);
    r.Method("ShowError", &LoadingScreen::ShowError);
    r.Method("Retry", &LoadingScreen::Retry);
    r.Method("ChooseCountryInstead", &LoadingScreen::ChooseCountryInstead);
    r.Method("Finish", &LoadingScreen::Finish);
    r.Method("Show", &LoadingScreen::Show);
    r.Method("Hide", &LoadingScreen::Hide);
}
