#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "ui/WindowBase.h"

class ButtonTemplate;
class Countries;
class GameObject;
class LoadingScreen;
class UIGrid;
class UILabel;

// The first-run country choice: one button per country of the downloaded
// list; choosing one asks for confirmation in that country's language, and
// confirming stores the choice and starts loading again. A notice (why the
// choice is asked for again) can take the place of the introduction.
class CountrySelector : public WindowBase {
    SKARVO_TYPE(CountrySelector, WindowBase)

public:
    Ref<Countries> countries;
    Ref<ButtonTemplate> buttonTemplate;
    Ref<UIGrid> grid;
    Ref<LoadingScreen> loadingScreen;
    // The confirmation, with the chosen country's name.
    Ref<GameObject> popup;
    Ref<UILabel> popupCountryLabel;
    // The introduction line, and the notice shown in its place.
    Ref<GameObject> intro;
    Ref<UILabel> notice;

    void Open() override;
    bool ClosesOnEscape() const override { return false; }
    // One button per country, in list order; the buttons of an earlier call go.
    void Setup();
    void OnSelectCountry(int32_t countryID, int32_t languageID, const std::string& countryName);
    void OnConfirmCountry();
    // Back from the confirmation to the list.
    void BackToList();
    // Forgets the stored choice (maintenance).
    void ClearCountry();
    // A display text in place of the introduction until a country is confirmed.
    void ShowNotice(const std::string& key, const std::string& fallback);
    void ClearNotice();
    bool noticeShown() const { return !_noticeKey.empty(); }

    int32_t selectedCountry() const { return _countryID; }
    const std::vector<Ref<ButtonTemplate>>& buttons() const { return _buttons; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(Reflector& r) override;

private:
    // The notice in the language of the texts now loaded.
    void ApplyNotice();

    int32_t _countryID = 0;
    std::vector<Ref<ButtonTemplate>> _buttons;
    std::string _noticeKey, _noticeFallback;
    int _textListener = 0;
};
