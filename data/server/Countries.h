#pragma once
#include <cstdint>

#include "data/server/CountriesData.h"
#include "data/server/ServerDataObjectOf.h"
#include "platform/scene/Ref.h"

class Dealer;
class Pricelist;

// The country list. Its arrival sets the display-text language and the
// dealer address that the later requests send, so it is downloaded after
// the price list's country is set and before the dealer and the texts.
class Countries : public Ombrix::ServerUtilities::ServerDataObjectOf<CountriesData> {
    SKARVO_TYPE(Countries, Ombrix::ServerUtilities::ServerDataObjectOf<CountriesData>)

public:
    using Data = CountriesData;

    Ref<Pricelist> pricelist;
    Ref<Dealer> dealer;

    std::string url() const override;
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;

    using ServerDataObjectOf<CountriesData>::Download;
    // On success: the text container's language and the dealer's address
    // (the host page's dealer when it gave one) for the price list's country.
    void Download(Ombrix::ServerUtilities::FailCallback onFail, Ombrix::ServerUtilities::SuccessCallback onSuccess,
                  Ombrix::ServerUtilities::ProgressCallback onProgress) override;

    // Whether the downloaded list has that country.
    bool Has(int32_t countryID) const;
    // -1 / the empty text, with a warning, when no country has that id.
    int32_t GetLanguageID(int32_t countryID) const;
    std::string GetDealerEmail(int32_t countryID) const;

    void Reflect(Reflector& r) override;

private:
    const Data::Country* Find(int32_t countryID) const;
    void ApplyCountry();
};
