#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpForm.h"
#include "platform/net/HttpOptions.h"

class WebTexture;

// One HTTP exchange, shared between the client, its transport and whoever
// waits for it. Filled in by the transport; read once isDone().
class HttpRequest {
public:
    enum class Method { Get, Post };

    HttpRequest(Method method, std::string url, std::optional<HttpForm> form, HttpOptions options);

    Method method() const { return _method; }
    const std::string& url() const { return _url; }
    // The posted form; nullptr for a GET.
    const HttpForm* form() const { return _form ? &*_form : nullptr; }
    const HttpOptions& options() const { return _options; }

    bool isDone() const { return _done; }
    // 0..1; 1 once done.
    float progress() const { return _done ? 1.0f : _progress; }
    // Transport error text: no connection, time-out, an HTTP error status,
    // an answer over the size limit. Empty on success.
    const std::string& error() const { return _error; }
    long responseCode() const { return _status; }
    const std::string& text() const { return _body; }

    std::shared_ptr<WebTexture> DecodeImage(bool readable, std::string* error = nullptr) const;

    // ---- for transports ----
    void SetProgress(float value);
    // Completes the request. An HTTP status of 400 or more, or a body over
    // the size limit, turns into an error text.
    void Finish(long status, std::string body, std::string error, const std::string& reason = "");
    void FinishWithError(std::string error) { Finish(0, {}, std::move(error)); }

    static std::string StatusReason(long status);

private:
    Method _method;
    std::string _url;
    std::optional<HttpForm> _form;
    HttpOptions _options;
    bool _done = false;
    float _progress = 0;
    std::string _error;
    long _status = 0;
    std::string _body;
};
