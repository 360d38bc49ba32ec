#pragma once
#include <cstdint>
#include <string>

#include "data/server/ServerDataObjectOf.h"
#include "data/server/WWWFormPlus.h"
#include "data/text/DVarData.h"

// The display-text table as a downloadable data set, with its own address,
// salt and hash method. An empty authored address means "as supplied with
// the build": address, salt and hash method then come from the app
// settings, so no secret needs to sit in content.
class DVarContainer : public Ombrix::ServerUtilities::ServerDataObjectOf<DVarData> {
    SKARVO_TYPE(DVarContainer, Ombrix::ServerUtilities::ServerDataObjectOf<DVarData>)

public:
    enum class HashMethod : int32_t { MD5 = 0, Sha256 = 1, Sha256Base64 = 2 };

    std::string runtimeDataURL;
    std::string globalOverride;  // kept, not read
    std::string salt;
    int32_t languageID = 1;
    HashMethod hashMethod = HashMethod::MD5;
    Ombrix::ServerUtilities::WWWFormPlus form;

    std::string url() const override;
    // The container's own form, updated: authored fields, then tokenID (the
    // local long time), languageID and token.
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;

    using ServerDataObjectOf<DVarData>::Download;
    // The base download; on success `onSuccess`, then DVar::onDataLoaded.
    void Download(Ombrix::ServerUtilities::FailCallback onFail, Ombrix::ServerUtilities::SuccessCallback onSuccess,
                  Ombrix::ServerUtilities::ProgressCallback onProgress) override;

    // The salt and hash method in effect (authored, or from the settings).
    std::string effectiveSalt() const;
    HashMethod effectiveHashMethod() const;

    void Reflect(Reflector& r) override;
};
