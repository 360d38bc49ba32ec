/*
 * Signs and sends the request for the display-text table. The base download asks url() and
 * GetWWWForm() for the address and the form, and whether an address was authored decides where the
 * settings come from. After a success the caller's callback runs first, then the data-loaded
 * event.
 */
#include "data/text/DVarContainer.h"

#include "data/server/Extensions.h"
#include "data/server/ServerConfig.h"
#include "data/text/DVar.h"
#include "platform/system/Culture.h"

using namespace Ombrix::ServerUtilities;

SKARVO_DEFINE_TYPE(DVarContainer)

std::string DVarContainer::url() const {
    return runtimeDataURL.empty() ? ServerConfig::TextAddress() : runtimeDataURL;
}

std::string DVarContainer::effectiveSalt() const {
    // An authored salt wins even without an authored address. With an address, an empty salt stays
    // empty.
    return runtimeDataURL.empty() && salt.empty() ? ServerConfig::TextSalt() : salt;
}

DVarContainer::HashMethod DVarContainer::effectiveHashMethod() const {
    return runtimeDataURL.empty() ? static_cast<HashMethod>(ServerConfig::TextHashMethod()) : hashMethod;
}

WWWFormPlus DVarContainer::GetWWWForm() {
    // The time is read once, so the text sent and the text hashed are the same.
    std::string tokenID = Culture::LongTimeNow();
    std::string signedText = tokenID + effectiveSalt();
    std::string token;
    switch (effectiveHashMethod()) {
    case HashMethod::Sha256: token = Extensions::SHA256Hash(signedText, false); break;
    case HashMethod::Sha256Base64: token = Extensions::SHA256Hash(signedText, true); break;
    default: token = Extensions::MD5Hash(signedText); break;
    }
    // AddField replaces existing keys, so a repeated download refreshes these three fields in
    // place.
    form.AddField("tokenID", tokenID);
    form.AddField("languageID", languageID);
    form.AddField("token", token);
    return form;
}

void DVarContainer::Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) {
    ServerDataObjectOf<DVarData>::Download(
        std::move(onFail),
        [onSuccess] {
            if (onSuccess) onSuccess();
            // The base has stored the record by now, so listeners read the new table.
            DVar::onDataLoaded().Invoke();
        },
        std::move(onProgress));
}

void DVarContainer::Reflect(Reflector& r) {
    ServerDataObjectOf<DVarData>::Reflect(r);
    r.Field("runtimeDataURL", runtimeDataURL);
    r.Field("globalOverride", globalOverride);
    r.Field("salt", salt);
    r.Field("languageID", languageID);
    r.Field("hashMethod", hashMethod);
    r.Field("form", form);
}
