/*
 * Holds the state of one exchange: the transport raises the progress while it runs and then calls
 * Finish, which fixes status, body and error.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/WebTexture.h"

HttpRequest::HttpRequest(Method method, std::string url, std::optional<HttpForm> form, HttpOptions options)
    : _method(method), _url(std::move(url)), _form(std::move(form)), _options(options) {}

std::shared_ptr<WebTexture> HttpRequest::DecodeImage(bool readable, std::string* error) const {
    return WebTexture::Decode(_body, readable, error);
}

void HttpRequest::SetProgress(float value) {
    if (_done) return;
    if (value < 0) value = 0;
    if (value > 0.999f) value = 0.999f;  // 1 is kept for "done"
    // Progress never moves back, even when a new total makes the fraction smaller.
    if (value > _progress) _progress = value;
}

std::string HttpRequest::StatusReason(long status) {
    switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

void HttpRequest::Finish(long status, std::string body, std::string error, const std::string& reason) {
    // The first completion wins; later calls change nothing.
    if (_done) return;
    _done = true;
    _status = status;
    _error = std::move(error);
    _body = std::move(body);
    // The body is kept, so callers can read the server's error page. A 404 without a phrase gives
    // "HTTP/1.1 404 Not Found".
    if (_error.empty() && status >= 400) {
        std::string why = reason.empty() ? StatusReason(status) : reason;
        _error = "HTTP/1.1 " + std::to_string(status) + (why.empty() ? "" : " " + why);
    }
    // Enforces the limit for any transport, and an oversized body is dropped, not cut short.
    if (_error.empty() && _body.size() > _options.maxBodyBytes) {
        _error = "Answer too large (more than " + std::to_string(_options.maxBodyBytes) + " bytes)";
        _body.clear();
    }
}
