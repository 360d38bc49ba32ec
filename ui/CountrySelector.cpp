/*
 * Copies a template button for each country in the downloaded list and switches between that list
 * and a confirmation popup. Choosing a country keeps its id in _countryID and starts loading the
 * texts of its language; the id reaches the stored settings when the choice is confirmed, and the
 * loading screen then takes over. The notice is held as a key and a fallback instead of finished
 * text, so ApplyNotice can look it up again each time new texts arrive.
 */
#include "ui/CountrySelector.h"

#include "data/server/Countries.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/system/StoredSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "ui/ButtonTemplate.h"
#include "ui/LoadingScreen.h"

SKARVO_DEFINE_TYPE(CountrySelector)

void CountrySelector::Awake() {
    // The listener captures a Ref and tests it on each call, so it does not act through a bare
    // pointer to this component.
    Ref<CountrySelector> self(this);
    // Choosing a country loads the texts of its language.
    _textListener = DVar::onDataLoaded().AddListener([self] {
        if (CountrySelector* s = self.get()) s->ApplyNotice();
    });
    ApplyNotice();
}

void CountrySelector::OnDestroy() {
    // Zero means that no listener is registered, so resetting the field makes a second call
    // harmless.
    if (_textListener) DVar::onDataLoaded().RemoveListener(_textListener);
    _textListener = 0;
}

void CountrySelector::Open() {
    Setup();
    BackToList();
    WindowBase::Open();
}

void CountrySelector::Setup() {
    // A second Setup (the list reopened after a retry) must not list every country twice.
    // Hidden at once, so the layout below leaves them out; they go at the end of the frame.
    for (auto& b : _buttons)
        if (ButtonTemplate* old = b.get()) {
            old->gameObject()->SetActive(false);
            Destroy(old->gameObject());
        }
    // Cleared before the early return below, so a missing template or list leaves no buttons
    // instead of old ones.
    _buttons.clear();
    ButtonTemplate* pattern = buttonTemplate.get();
    if (!pattern || !countries) return;
    Ref<CountrySelector> self(this);
    for (const auto& c : countries->data.country) {
        ButtonTemplate* copy = pattern->CreateCopy();
        if (copy->label) copy->label->SetText(c.name);
        copy->gameObject()->name = c.name;
        if (copy->button) {
            // Copied into locals so that the click handler owns its values and holds no reference
            // into the country list.
            int32_t id = c.ID, language = c.languageID;
            std::string name = c.name;
            copy->button->onClick.AddListener([self, id, language, name] {
                if (CountrySelector* s = self.get()) s->OnSelectCountry(id, language, name);
            });
        }
        _buttons.push_back(copy);
    }
    // The grid is laid out once all copies exist, and the scroll position is reset after that,
    // against the new layout.
    if (UIGrid* g = grid.get()) {
        g->Reposition();
        if (auto* view = g->gameObject()->GetComponentInParent<UIScrollView>()) view->ResetPosition();
    }
}

void CountrySelector::OnSelectCountry(int32_t countryID, int32_t languageID, const std::string& countryName) {
    if (UILabel* l = popupCountryLabel.get()) l->SetText(countryName);
    // A language of -1 ends the choice here: _countryID keeps its earlier value, no texts are
    // loaded and the popup is not opened.
    if (languageID == -1) return;
    _countryID = countryID;
    Log::Info("Select country " + std::to_string(countryID), this);
    // The language is set before the download starts. The popup below does not wait for the texts.
    if (DVarContainer* texts = DVar::container()) {
        texts->languageID = languageID;
        texts->Download();
    }
    if (GameObject* p = popup.get()) p->SetActive(true);
    if (UIGrid* g = grid.get()) g->gameObject()->SetActive(false);
}

void CountrySelector::OnConfirmCountry() {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, _countryID);
    ClearNotice();
    Close();
    if (LoadingScreen* l = loadingScreen.get()) l->Begin();
}

// Only switches what is visible; _countryID and the language already requested stay as they are.
void CountrySelector::BackToList() {
    if (GameObject* p = popup.get()) p->SetActive(false);
    if (UIGrid* g = grid.get()) g->gameObject()->SetActive(true);
}

void CountrySelector::ClearCountry() {
    StoredSettings::DeleteKey(LoadingScreen::kCountryKey);
    Log::Info(std::string("Deleted the stored key ") + LoadingScreen::kCountryKey, this);
}

void CountrySelector::ShowNotice(const std::string& key, const std::string& fallback) {
    _noticeKey = key;
    _noticeFallback = fallback;
    ApplyNotice();
}

void CountrySelector::ClearNotice() {
    _noticeKey.clear();
    _noticeFallback.clear();
    ApplyNotice();
}

// The notice and the introduction are always switched to opposite states. The text is looked up
// only while a key is set, so an empty key hides the label without touching its text.
void CountrySelector::ApplyNotice() {
    const bool shown = noticeShown();
    if (UILabel* l = notice.get()) {
        if (shown) l->SetText(DVar::GetString(_noticeKey, _noticeFallback));
        l->gameObject()->SetActive(shown);
    }
    if (GameObject* i = intro.get()) i->SetActive(!shown);
}

void CountrySelector::Reflect(Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("countries", countries);
    r.Field("template", buttonTemplate);
    r.Field("grid", grid);
    r.Field("loadingScreen", loadingScreen);
    r.Field("popup", popup);
    r.Field("popupCountryLabel", popupCountryLabel);
    r.Field("intro", intro);
    r.Field("notice", notice);
    r.Method("Setup", &CountrySelector::Setup);
    r.Method("OnConfirmCountry", &CountrySelector::OnConfirmCountry);
    r.Method("BackToList", &CountrySelector::BackToList);
    r.Method("ClearCountry", &CountrySelector::ClearCountry);
}
