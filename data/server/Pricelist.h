#pragma once
#include <cstdint>

#include "data/server/PricelistData.h"
#include "data/server/ServerDataObjectOf.h"

// The per-country price table: item number to name, second code and price.
class Pricelist : public Ombrix::ServerUtilities::ServerDataObjectOf<PricelistData> {
    SKARVO_TYPE(Pricelist, Ombrix::ServerUtilities::ServerDataObjectOf<PricelistData>)

public:
    using Data = PricelistData;

    // The country whose prices are requested.
    int32_t countryId = 1;

    std::string url() const override;
    // tokenID, token, countryID.
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;

    // The first row with that item number; nullptr (with a warning) when
    // there is none, and silently for "n/a", the unpriced marker.
    const Data::Product* GetPriceProduct(const std::string& varenr) const;
    // Its price; 0 when there is none.
    int32_t GetPrice(const std::string& varenr) const;

    using ServerDataObjectOf<PricelistData>::Download;
    // Also warns about item numbers listed twice (the first row is used).
    void Download(Ombrix::ServerUtilities::FailCallback onFail, Ombrix::ServerUtilities::SuccessCallback onSuccess,
                  Ombrix::ServerUtilities::ProgressCallback onProgress) override;

    void Reflect(Reflector& r) override;
};
