/*
 * Keeps the list of running requests and drives their transport from a frame service. Get and Post
 * wrap their arguments in an HttpRequest and pass it to Send, which stores it and starts it; Poll
 * later drops it once it is done. The shared instance is made by Current() and destroyed by the
 * world's reset hook.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>

#include "platform/net/CurlTransport.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "platform/web/FetchTransport.h"

namespace {
std::unique_ptr<HttpClient>& Instance() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

const bool g_resetHook = [] {
    World::AddResetHook([] {
        Instance().reset();
    });
    return true;
}();
}  // namespace

namespace {
std::unique_ptr<IHttpTransport> DefaultTransport() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<FetchTransport>();
#else
    return std::make_unique<CurlTransport>();
#endif
}
}  // namespace

HttpClient::HttpClient() : _transport(DefaultTransport()) {
    const Settings& s = Settings::App();
    // The floor of 1 keeps a configured 0 from reaching libcurl, where a total timeout of 0 means
    // no limit.
    options.connectTimeoutSeconds = std::max(1, s.GetInt("httpConnectTimeoutSeconds", 10));
    options.timeoutSeconds = std::max(1, s.GetInt("httpTimeoutSeconds", 60));
    options.maxBodyBytes = static_cast<size_t>(std::max(1024, s.GetInt("httpMaxBodyBytes", 8 << 20)));
}

HttpClient::~HttpClient() {
    for (auto& r : _requests)
        if (!r->isDone()) _transport->Abort(*r);
}

HttpClient& HttpClient::Current() {
    auto& client = Instance();
    if (!client) client = std::make_unique<HttpClient>();
    // The client may be made before a world exists, so registration is tried again on each call
    // until it succeeds.
    if (!client->_serviceId)
        if (World* w = World::CurrentOrNull()) {
            HttpClient* self = client.get();
            client->_serviceId = w->AddFrameService([self] {
                self->Poll();
            });
        }
    return *client;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url) {
    return Send(std::make_shared<HttpRequest>(HttpRequest::Method::Get, url, std::nullopt, options));
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, HttpForm form) {
    return Send(std::make_shared<HttpRequest>(HttpRequest::Method::Post, url, std::move(form), options));
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::shared_ptr<HttpRequest> request) {
    // Stored before Start, so the list owns the request while the transport works with a plain
    // reference.
    _requests.push_back(request);
    _transport->Start(*request);
    return request;
}

void HttpClient::SetTransport(std::unique_ptr<IHttpTransport> transport) {
    if (!transport) return;
    for (auto& r : _requests)
        if (!r->isDone()) {
            // The old transport must let go of the request before it is finished and released.
            _transport->Abort(*r);
            r->FinishWithError("Request aborted");
        }
    _requests.clear();
    _transport = std::move(transport);
}

void HttpClient::Poll() {
    // Abandoned requests first: nobody waits for them any more.
    for (auto& r : _requests)
        if (!r->isDone() && r.use_count() == 1) {
            // A use count of 1 means that only _requests still holds it.
            _transport->Abort(*r);
            r->FinishWithError("Request abandoned");
        }
    _transport->Poll();
    // Finished requests leave the list here, but callers holding a pointer can still read the
    // answer.
    _requests.erase(std::remove_if(_requests.begin(), _requests.end(),
                                   [](auto& r) {
                                       return r->isDone();
                                   }),
                    _requests.end());
}
