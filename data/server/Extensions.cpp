/*
 * Sends a form or a plain GET, waits for the answer inside a routine and reports it through
 * exactly one of the success and failure callbacks, where given. The public calls build a routine
 * and pass it to RunRoutine, which starts it on one shared runner object. Text and picture
 * requests both go through RequestSteps, which chooses the validator at the end. A text answer
 * must have a readable envelope that says success; a picture only has to arrive and decode.
 */
#include "data/server/Extensions.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "data/server/WWWFormPlus.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebTexture.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/scene/RoutineHost.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/TokenHash.h"

namespace Ombrix::ServerUtilities {

namespace {
const char* const kNoEnvelope = "WebResponsMsg not found in JSON result";

Ref<RoutineRunner>& Runner() {
    static Ref<RoutineRunner> runner;
    return runner;
}

const bool g_resetHook = [] {
    // Dropping the reference makes the next RunRoutine create a runner in the world that is then
    // current.
    World::AddResetHook([] { Runner().Reset(); });
    return true;
}();

// Runs in the plain functions that build the routine, before any waiting, so the caller's form
// need not outlive the call. No value means GET.
std::optional<HttpForm> Convert(const WWWFormPlus* form) {
    if (!form) return std::nullopt;
    return form->ToHttpForm();
}

// A POST moves the fields out of `form`, so each form can be sent once.
std::shared_ptr<HttpRequest> Send(std::optional<HttpForm>& form, const std::string& url) {
    HttpClient& client = HttpClient::Current();
    return form ? client.Post(url, std::move(*form)) : client.Get(url);
}

// Parameters are copies: the routine outlives the caller's arguments.
Routine RequestSteps(std::optional<HttpForm> form, std::string url, bool texture, bool nonReadable,
                     FailCallback onFail, TextCallback onText, TextureCallback onTexture, ProgressCallback onProgress) {
    std::shared_ptr<HttpRequest> request = Send(form, url);
    if (!onProgress) {
        // Without a progress listener the routine sleeps until the request ends; with one it wakes
        // every frame to report.
        co_await Wait::ForRequest(request);
    } else {
        while (!request->isDone()) {
            onProgress(request->progress());
            co_await Wait::NextFrame();
        }
        // The loop stops without reporting the finished state, so the full value is sent here. A
        // failed request gets it too, before its failure callback.
        onProgress(1.0f);
    }
    if (texture)
        Extensions::ValidateTextureRequest(*request, onFail, onTexture, nonReadable);
    else
        Extensions::ValidateRequest(*request, onFail, onText);
}

// The envelope of a body, or nothing when it carries none.
std::optional<WebResponseMsg> ReadEnvelope(const std::string& body) {
    // The reader skips members it does not know, so the envelope can be read from the same body
    // that carries the payload. Its detailed reason is dropped, since the caller reports
    // kNoEnvelope for every unreadable envelope.
    WebResponseMsg msg;
    std::string error;
    if (!JsonRecordReader::Read(body, msg, error)) return std::nullopt;
    return msg;
}
}  // namespace

RoutineHandle Extensions::Request(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                  SuccessCallback onSuccess, ProgressCallback onProgress) {
    // The body is still validated as in DownloadRequest; only its text is withheld from the
    // caller.
    return DownloadRequest(
        form, url, std::move(onFail),
        [onSuccess](const std::string&) {
            if (onSuccess) onSuccess();
        },
        std::move(onProgress));
}

RoutineHandle Extensions::DownloadRequest(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                          TextCallback onSuccess, ProgressCallback onProgress) {
    return RunRoutine(RequestRoutine(form, url, std::move(onFail), std::move(onSuccess), std::move(onProgress)));
}

RoutineHandle Extensions::DownloadTextureRequest(const WWWFormPlus* form, const std::string& url, bool nonReadable,
                                                 FailCallback onFail, TextureCallback onSuccess,
                                                 ProgressCallback onProgress) {
    return RunRoutine(TextureRequestRoutine(form, url, nonReadable, std::move(onFail), std::move(onSuccess),
                                            std::move(onProgress)));
}

Routine Extensions::RequestRoutine(const WWWFormPlus* form, const std::string& url, FailCallback onFail,
                                   TextCallback onSuccess, ProgressCallback onProgress) {
    return RequestSteps(Convert(form), url, false, false, std::move(onFail), std::move(onSuccess), {},
                        std::move(onProgress));
}

Routine Extensions::TextureRequestRoutine(const WWWFormPlus* form, const std::string& url, bool nonReadable,
                                          FailCallback onFail, TextureCallback onSuccess,
                                          ProgressCallback onProgress) {
    return RequestSteps(Convert(form), url, true, nonReadable, std::move(onFail), {}, std::move(onSuccess),
                        std::move(onProgress));
}

void Extensions::ValidateRequest(const HttpRequest& request, const FailCallback& onFail,
                                 const TextCallback& onSuccess) {
    // A transport error comes first, because the body is then no answer to judge. It goes to the
    // callback without a log line.
    if (!request.error().empty()) {
        if (onFail) onFail(request.error());
        return;
    }
    const std::string& body = request.text();
    std::optional<WebResponseMsg> msg = ReadEnvelope(body);
    if (!msg) {
        Log::Warning(std::string("Request error: ") + kNoEnvelope + "\n" + body);
        if (onFail) onFail(kNoEnvelope);
        return;
    }
    if (msg->success) {
        // The whole body is passed on, not just the envelope, so DownloadJsonRequest can read its
        // own record from the same text.
        if (onSuccess) onSuccess(body);
        return;
    }
    // The request itself worked but the service refused it, so the envelope's status becomes the
    // failure text.
    Log::Warning("Request error: " + msg->status + "\n" + body);
    if (onFail) onFail(msg->status);
}

void Extensions::ValidateTextureRequest(const HttpRequest& request, const FailCallback& onFail,
                                        const TextureCallback& onSuccess, bool nonReadable) {
    if (!request.error().empty()) {
        if (onFail) onFail(request.error());
        return;
    }
    // With nobody to take the picture the decoding is skipped, and a body that is no picture then
    // goes unreported.
    if (!onSuccess) return;
    std::string error;
    std::shared_ptr<WebTexture> texture = request.DecodeImage(!nonReadable, &error);
    // An answer that is no picture is a failure, not an empty success.
    if (!texture) {
        if (onFail) onFail(error);
        return;
    }
    onSuccess(UIImage::FromBottomUp(texture->width, texture->height, texture->rgba));
}

RoutineHandle Extensions::RunRoutine(Routine routine) {
    Ref<RoutineRunner>& runner = Runner();
    // The reference is empty at first, after a world reset, and once the runner is gone with its
    // scene; each time a new runner is made.
    if (!runner) {
        World* world = World::CurrentOrNull();
        // The routine is never started here, so neither of its callbacks runs; the caller gets
        // only an empty handle.
        if (!world) {
            Log::Error("Routines need a world");
            return {};
        }
        GameObject* go = world->CreateGameObject("RoutineRunner");
        runner = go->AddComponent<RoutineRunner>();
    }
    return runner->StartRoutine(std::move(routine));
}

// Defined here so that the template in the header can log without including the log header.
void Extensions::ReportUnreadable(const std::string& error, const std::string& body) {
    Log::Warning("Request error: " + error + "\n" + body);
}

std::string Extensions::MD5Hash(const std::string& strToEncrypt) {
    return TokenHash::Md5Hex(strToEncrypt);
}

// `base64` is handed on to choose the output form, whereas MD5Hash has hex only.
std::string Extensions::SHA256Hash(const std::string& text, bool base64) {
    return TokenHash::Sha256(text, base64);
}

}  // namespace Ombrix::ServerUtilities
