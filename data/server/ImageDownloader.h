#pragma once
#include <string>

#include "data/server/RequestCallbacks.h"
#include "platform/scene/RoutineHandle.h"

class Routine;

namespace Ombrix::ServerUtilities {

// Plain picture fetches (logos, splash pictures, thumbnails): a GET, decoded,
// nothing cached. Note the order: success before failure.
class ImageDownloader {
public:
    static RoutineHandle Download(const std::string& url, TextureCallback onSuccess, FailCallback onFail);
    static Routine DownloadRoutine(std::string url, TextureCallback onSuccess, FailCallback onFail);
};

}  // namespace Ombrix::ServerUtilities
