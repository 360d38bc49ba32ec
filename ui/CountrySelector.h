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
// confirming stores the choice and starts loading again.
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

    int32_t selectedCountry() const { return _countryID; }
    const std::vector<Ref<ButtonTemplate>>& buttons() const { return _buttons; }

    void Reflect(Reflector& r) override;

private:
    int32_t _countryID = 0;
    std::vector<Ref<ButtonTemplate>> _buttons;
};
