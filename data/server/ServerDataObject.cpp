/*
 * Reduces the shorter download forms to the virtual three-argument one that each data set
 * implements, so they share its request handling.
 */
#include "data/server/ServerDataObject.h"

#include "platform/system/Log.h"

namespace Ombrix::ServerUtilities {

SKARVO_DEFINE_TYPE(ServerDataObject)

void ServerDataObject::Download(FailCallback onFail, SuccessCallback onSuccess) {
    Download(std::move(onFail), std::move(onSuccess), ProgressCallback{});
}

void ServerDataObject::Download(std::function<void(bool)> onFinish) {
    Download(
        [this, onFinish](const std::string& error) {
            // The error text ends in this log line; onFinish receives only false.
            Log::Warning(error, this);
            if (onFinish) onFinish(false);
        },
        [onFinish] {
            if (onFinish) onFinish(true);
        });
}

}  // namespace Ombrix::ServerUtilities
