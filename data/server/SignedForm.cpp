/*
 * Builds the two signing fields of a request from a new GUID and its salted hash.
 */
#include "data/server/SignedForm.h"

#include "data/server/Extensions.h"
#include "data/server/ServerConfig.h"
#include "platform/system/Guid.h"

namespace Ombrix::ServerUtilities {

std::string SignedForm::Token(const std::string& tokenSource) {
    return Extensions::MD5Hash(tokenSource + ServerConfig::SharedSalt());
}

WWWFormPlus SignedForm::WithGuid() {
    WWWFormPlus form;
    std::string id = Guid::NewGuid();
    form.AddField("tokenID", id);
    // Must hash the very id added above, or the two fields would not match.
    form.AddField("token", Token(id));
    return form;
}

}  // namespace Ombrix::ServerUtilities
