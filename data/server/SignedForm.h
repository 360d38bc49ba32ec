#pragma once
#include <string>

#include "data/server/WWWFormPlus.h"

namespace Ombrix::ServerUtilities {

// The signing rule of the service: `tokenID` is a text that changes from
// request to request, `token` the MD5 hash of it followed by the shared salt.
class SignedForm {
public:
    static std::string Token(const std::string& tokenSource);
    // tokenID = a new GUID, then token.
    static WWWFormPlus WithGuid();
};

}  // namespace Ombrix::ServerUtilities
