/*
 * Downloads the country list and applies the entry for the price list's country to two other
 * objects: the language of the display-text container and the address of the dealer. ApplyCountry
 * does this between the arrival of the data and the caller's success callback. The price list's
 * countryId must be set by then.
 */
#include "data/server/Countries.h"

#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/system/Log.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Countries)

std::string Countries::url() const { return ServerConfig::Endpoint("/app/getCountries.aspx"); }

WWWFormPlus Countries::GetWWWForm() { return SignedForm::WithGuid(); }

void Countries::Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) {
    // Runs the base download with an extra step in front of the caller's callback. The lambda
    // captures this object, which must therefore outlive the request.
    ServerDataObjectOf<CountriesData>::Download(
        std::move(onFail),
        [this, onSuccess] {
            ApplyCountry();
            if (onSuccess) onSuccess();
        },
        std::move(onProgress));
}

void Countries::ApplyCountry() {
    if (!pricelist) {
        Log::Warning("Countries has no price list; language and dealer are left as they are", this);
        return;
    }
    // The language is set before the dealer is checked, so a missing dealer does not hold it back.
    int32_t country = pricelist->countryId;
    if (DVarContainer* texts = DVar::container())
        texts->languageID = GetLanguageID(country);
    else
        Log::Warning("No display-text container to set the language on", this);
    if (!dealer) {
        Log::Warning("Countries has no dealer data set; the dealer address is left as it is", this);
        return;
    }
    const std::string& fromPage = ExternalSceneIDLoader::dealerID;
    // The page's address wins over the country's. If the page gave none and the country is
    // unknown, the dealer's address becomes empty.
    dealer->SetEmail(!fromPage.empty() ? fromPage : GetDealerEmail(country));
}

const Countries::Data::Country* Countries::Find(int32_t countryID) const {
    // The first match wins; the pointer refers into the list and is valid only while the list is
    // unchanged.
    for (const auto& c : data.country)
        if (c.ID == countryID) return &c;
    Log::Warning("No country found with ID " + std::to_string(countryID), this);
    return nullptr;
}

// Repeats the search instead of calling Find, so that a plain check logs no warning.
bool Countries::Has(int32_t countryID) const {
    for (const auto& c : data.country)
        if (c.ID == countryID) return true;
    return false;
}

int32_t Countries::GetLanguageID(int32_t countryID) const {
    const Data::Country* c = Find(countryID);
    return c ? c->languageID : -1;
}

std::string Countries::GetDealerEmail(int32_t countryID) const {
    const Data::Country* c = Find(countryID);
    return c ? c->dealerMail : std::string();
}

void Countries::Reflect(Reflector& r) {
    ServerDataObjectOf<CountriesData>::Reflect(r);
    r.Field("pricelist", pricelist);
    r.Field("dealer", dealer);
}
