/*
 * Requests the language list and, when setsTextLanguage is on, picks the display language from the
 * user's preferences as soon as the list has arrived.
 */
#include "data/server/Languages.h"

#include "data/server/ServerConfig.h"
#include "data/server/SignedForm.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/system/UserLanguages.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(Languages)

std::string Languages::url() const { return ServerConfig::Endpoint("/app/getLanguages.aspx"); }

WWWFormPlus Languages::GetWWWForm() { return SignedForm::WithGuid(); }

void Languages::Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) {
    ServerDataObjectOf<LanguagesData>::Download(
        std::move(onFail),
        [this, onSuccess] {
            // Done before the caller's callback, so code run from there already finds the chosen
            // language set. An id of -1 leaves the present one alone.
            if (setsTextLanguage) {
                DVarContainer* texts = DVar::container();
                const int32_t id = PreferredID(UserLanguages::Preferred());
                if (texts && id >= 0) texts->languageID = id;
            }
            if (onSuccess) onSuccess();
        },
        std::move(onProgress));
}

int32_t Languages::PreferredID(const std::vector<std::string>& preferred) const {
    if (preferred.empty()) return -1;
    std::vector<std::string> codes;
    // Codes keep the order of data.language, so a match index fits both. If nothing preferred
    // matches and the codes are "da", "en", the fallback gives index 1 and that entry's ID.
    for (const auto& l : data.language)
        codes.push_back(l.code);
    int best = UserLanguages::BestMatch(preferred, codes);
    if (best < 0) best = UserLanguages::BestMatch({kFallbackCode}, codes);
    return best < 0 ? -1 : data.language[best].ID;
}

void Languages::Reflect(Reflector& r) {
    ServerDataObjectOf<LanguagesData>::Reflect(r);
    r.Field("setsTextLanguage", setsTextLanguage);
}
