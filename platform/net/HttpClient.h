#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpForm.h"
#include "platform/net/HttpOptions.h"
#include "platform/net/IHttpTransport.h"

class HttpRequest;

// The asynchronous HTTP client of the current world. Requests never block:
// the transport (libcurl; the browser's fetch in the web build) is polled
// once per frame from a frame service of the world. A request nobody holds any more is aborted.
// Options come from the app settings ("httpConnectTimeoutSeconds",
// "httpTimeoutSeconds", "httpMaxBodyBytes") with safe defaults.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();

    // Made on first use for the current world and dropped when it ends.
    static HttpClient& Current();

    std::shared_ptr<HttpRequest> Get(const std::string& url);
    std::shared_ptr<HttpRequest> Post(const std::string& url, HttpForm form);

    // Replaces the transport; running requests of the old one fail.
    void SetTransport(std::unique_ptr<IHttpTransport> transport);
    IHttpTransport& transport() { return *_transport; }

    HttpOptions options;

    void Poll();
    size_t inFlight() const { return _requests.size(); }

private:
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request);

    std::unique_ptr<IHttpTransport> _transport;
    std::vector<std::shared_ptr<HttpRequest>> _requests;
    int _serviceId = 0;
};
