#pragma once
#include <functional>
#include <string>
#include <utility>

#include "data/server/JsonRecordReader.h"
#include "data/server/RequestCallbacks.h"
#include "data/server/RoutineRunner.h"
#include "data/server/WebResponseMsg.h"
#include "platform/scene/RoutineHandle.h"

class HttpRequest;
class Routine;

namespace Ombrix::ServerUtilities {

class WWWFormPlus;

// The request operations every exchange with the service is built from:
// post a form (or GET without one), follow it frame by frame, validate the
// JSON envelope and hand on the body, a record or a picture. A missing
// `form` sends a GET. Routines run on the RoutineRunner.
class Extensions {
public:
    using RoutineRunner = ServerUtilities::RoutineRunner;
    using WebResponseMsg = ServerUtilities::WebResponseMsg;

    static RoutineHandle Request(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                 SuccessCallback onSuccess, ProgressCallback onProgress = {});
    static RoutineHandle DownloadRequest(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                         TextCallback onSuccess, ProgressCallback onProgress = {});

    // The body read as a T record; a body that does not read as one fails
    // (logged as a warning with the body).
    template <class T>
    static RoutineHandle DownloadJsonRequest(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                             std::function<void(T)> onSuccess, ProgressCallback onProgress = {}) {
        return DownloadRequest(
            form, url, onFail,
            [onFail, onSuccess](const std::string& body) {
                T record;
                std::string error;
                if (!JsonRecordReader::Read(body, record, error)) {
                    ReportUnreadable(error, body);
                    if (onFail) onFail(error);
                    return;
                }
                if (onSuccess) onSuccess(std::move(record));
            },
            std::move(onProgress));
    }
    template <class T>
    static RoutineHandle DownloadRequest(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                         std::function<void(T)> onSuccess, ProgressCallback onProgress = {}) {
        return DownloadJsonRequest<T>(form, url, std::move(onFail), std::move(onSuccess), std::move(onProgress));
    }

    // The answer decoded as a picture. `nonReadable` marks a picture for
    // display only; the widget kit's image keeps its pixels for upload anyway.
    static RoutineHandle DownloadTextureRequest(const WWWFormPlus* form, const std::string& url, bool nonReadable,
                                                FailCallback onFail, TextureCallback onSuccess,
                                                ProgressCallback onProgress = {});

    // The routines behind the operations above, not started.
    static Routine RequestRoutine(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                  TextCallback onSuccess, ProgressCallback onProgress = {});
    static Routine TextureRequestRoutine(const WWWFormPlus* form, const std::string& url, bool nonReadable,
                                         FailCallback onFail, TextureCallback onSuccess,
                                         ProgressCallback onProgress = {});

    static void ValidateRequest(const HttpRequest& request, const FailCallback& onFail, const TextCallback& onSuccess);
    static void ValidateTextureRequest(const HttpRequest& request, const FailCallback& onFail,
                                       const TextureCallback& onSuccess, bool nonReadable);

    // Starts a routine on the runner, making the runner first when there is
    // none (or it went with its scene).
    static RoutineHandle RunRoutine(Routine routine);

    // Signing hashes over the ASCII form of the text (other characters become "?").
    static std::string MD5Hash(const std::string& strToEncrypt);
    static std::string SHA256Hash(const std::string& text, bool base64);

private:
    static void ReportUnreadable(const std::string& error, const std::string& body);
};

}  // namespace Ombrix::ServerUtilities
