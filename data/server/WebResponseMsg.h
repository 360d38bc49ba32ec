#pragma once
#include <string>

#include "platform/scene/Reflector.h"

namespace Ombrix::ServerUtilities {

// The envelope every JSON answer of the service carries at its top level,
// beside the payload's own members.
struct WebResponseMsg {
    bool success = false;
    std::string status;

    void Reflect(Reflector& r) {
        r.Field("success", success);
        r.Field("status", status);
    }
};

}  // namespace Ombrix::ServerUtilities
