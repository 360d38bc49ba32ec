/*
 * Fetches a picture with a GET and hands it on decoded, or else a reason why not. It shares the
 * runner of Extensions but checks no envelope.
 */
#include "data/server/ImageDownloader.h"

#include "data/server/Extensions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebTexture.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Routine.h"

namespace Ombrix::ServerUtilities {

RoutineHandle ImageDownloader::Download(const std::string& url, TextureCallback onSuccess, FailCallback onFail) {
    return Extensions::RunRoutine(DownloadRoutine(url, std::move(onSuccess), std::move(onFail)));
}

// The address and callbacks are taken by value because the routine's frame must own them across
// the wait.
Routine ImageDownloader::DownloadRoutine(std::string url, TextureCallback onSuccess, FailCallback onFail) {
    std::shared_ptr<HttpRequest> request = HttpClient::Current().Get(url);
    co_await Wait::ForRequest(request);
    std::string error = request->error();
    std::shared_ptr<WebTexture> texture;
    if (error.empty()) {
        texture = request->DecodeImage(true, &error);
        // Gives onFail a readable reason even when the decoder leaves none.
        if (!texture && error.empty()) error = "Image could not be decoded";
    }
    if (texture) {
        if (onSuccess) onSuccess(UIImage::FromBottomUp(texture->width, texture->height, texture->rgba));
    } else if (onFail) {
        onFail(error);
    }
}

}  // namespace Ombrix::ServerUtilities
