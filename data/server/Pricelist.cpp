/*
 * Requests the price table of one country and finds prices in it by a linear search on the item
 * number. Download wraps the base download to check the new rows before the caller hears of
 * success.
 */
#include "data/server/Pricelist.h"

#include <set>

#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"
#include "platform/system/Log.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Pricelist)

std::string Pricelist::url() const { return ServerConfig::Endpoint("/app/getPricelist.aspx"); }

WWWFormPlus Pricelist::GetWWWForm() {
    WWWFormPlus form = SignedForm::WithGuid();
    form.AddField("countryID", countryId);
    return form;
}

const Pricelist::Data::Product* Pricelist::GetPriceProduct(const std::string& varenr) const {
    if (varenr == "n/a") return nullptr;
    for (const auto& p : data.item)
        if (p.number == varenr) return &p;
    Log::Warning("No price found for varenr: " + varenr, this);
    return nullptr;
}

int32_t Pricelist::GetPrice(const std::string& varenr) const {
    const Data::Product* p = GetPriceProduct(varenr);
    // A missing item and a row priced 0 give the same result; GetPriceProduct tells them apart.
    return p ? p->price : 0;
}

void Pricelist::Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) {
    ServerDataObjectOf<PricelistData>::Download(
        std::move(onFail),
        [this, onSuccess] {
            std::set<std::string> seen;
            for (const auto& p : data.item)
                if (!seen.insert(p.number).second)
                    Log::Warning("Price list lists item number " + p.number + " twice; the first row is used", this);
            if (onSuccess) onSuccess();
        },
        std::move(onProgress));
}

void Pricelist::Reflect(Reflector& r) {
    ServerDataObjectOf<PricelistData>::Reflect(r);
    r.Field("countryId", countryId);
}
