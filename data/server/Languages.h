#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/server/LanguagesData.h"
#include "data/server/ServerDataObjectOf.h"

// The language list; downloaded and held. The first run's copy also puts the
// display texts of the first screen in the user's language (UserLanguages)
// when the maker offers it, else in English, before the user has chosen a
// country; with no wish known (a desktop without a locale) the first
// country's language stays.
class Languages : public Ombrix::ServerUtilities::ServerDataObjectOf<LanguagesData> {
    SKARVO_TYPE(Languages, Ombrix::ServerUtilities::ServerDataObjectOf<LanguagesData>)

public:
    using Data = LanguagesData;
    static constexpr const char* kFallbackCode = "en";

    bool setsTextLanguage = false;

    std::string url() const override;
    Ombrix::ServerUtilities::WWWFormPlus GetWWWForm() override;

    using ServerDataObjectOf<LanguagesData>::Download;
    void Download(Ombrix::ServerUtilities::FailCallback onFail, Ombrix::ServerUtilities::SuccessCallback onSuccess,
                  Ombrix::ServerUtilities::ProgressCallback onProgress) override;

    // The id of the listed language that `preferred` asks for, else of English;
    // -1 when `preferred` is empty or neither is listed.
    int32_t PreferredID(const std::vector<std::string>& preferred) const;

    void Reflect(Reflector& r) override;
};
