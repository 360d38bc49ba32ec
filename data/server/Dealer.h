#pragma once
#include "data/server/DealerData.h"
#include "data/server/ServerDataObjectOf.h"

// The dealer the app works for: its record, with the series catalogue and
// the dealer's pictures.
class Dealer : public Ombrix::ServerUtilities::ServerDataObjectOf<DealerData> {
    SKARVO_TYPE(Dealer, Ombrix::ServerUtilities::ServerDataObjectOf<DealerData>)

public:
    using Data = DealerData;

    // Used instead of the run-time address when not empty.
    std::string dealerOverride;

    // The dealer data set in use: the first one loaded. Logs "Dealer hasn't
    // been initialized yet" and gives nullptr when none is.
    static Dealer* instance();
    // The same without the log line, for lookups that run whether or not a
    // dealer is in use (material exclusions of every product).
    static Dealer* loaded();

    // The address that identifies the dealer to the service.
    std::string email() const { return dealerOverride.empty() ? _email : dealerOverride; }
    void SetEmail(const std::string& value) { _email = value; }

    std::string url() const override;
    // tokenID (the local long date), dealerEmail, token.
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;

    using ServerDataObjectOf<DealerData>::Download;
    // Calls `onSuccess` only after the splash picture and the logo are done.
    void Download(Ombrix::ServerUtilities::FailCallback onFail, Ombrix::ServerUtilities::SuccessCallback onSuccess,
                  Ombrix::ServerUtilities::ProgressCallback onProgress) override;

    const Data::Series* GetSeriesByID(int32_t serieId) const;
    // The first series (in order) that lists the product key.
    const Data::Series* GetSeriesByProductKey(const std::string& productKey) const;

    void Reflect(Reflector& r) override;
    // The first dealer loaded becomes the one in use, its address empty.
    void OnLoaded() override;

private:
    std::string _email;
};
