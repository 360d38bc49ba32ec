#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpForm.h"
#include "platform/net/HttpResponse.h"
#include "platform/system/Log.h"

class HttpRequest;
class World;

// A loopback port with nobody listening (for refused connections).
int ClosedPort();

// Collects log lines for assertions; the console echo is off meanwhile.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    void Clear() { _lines.clear(); }
    std::vector<std::string> Messages(Log::Level level) const;
    std::vector<std::string> Warnings() const { return Messages(Log::Level::Warning); }
    bool Has(Log::Level level, const std::string& message) const;
    bool HasWarning(const std::string& message) const { return Has(Log::Level::Warning, message); }
    // Some line of that level contains `part`.
    bool Contains(Log::Level level, const std::string& part) const;

private:
    int _id;
    std::vector<Line> _lines;
};

// An in-process stand-in for the web service on the HTTP client of the
// current world: routes by the end of the address, records every request.
class FakeService {
public:
    using Route = std::function<HttpResponse(const HttpRequest&)>;

    struct Received {
        std::string url;
        bool post = false;
        HttpForm form;
    };

    // Installs itself as the transport of HttpClient::Current().
    explicit FakeService(int latencyFrames = 0);

    void On(const std::string& urlEnd, Route route);
    void OnJson(const std::string& urlEnd, std::string body) {
        On(urlEnd, [body](const HttpRequest&) { return HttpResponse::Ok(body); });
    }

    const std::vector<Received>& received() const { return *_received; }
    // Field names of the n-th request, in order.
    std::vector<std::string> FieldNames(size_t n) const;
    std::string Field(size_t n, const std::string& name) const;

private:
    std::shared_ptr<std::vector<std::pair<std::string, Route>>> _routes;
    std::shared_ptr<std::vector<Received>> _received;
};

// Ticks the world until `done` or `maxFrames`; whether `done` came true.
bool TickUntil(World& world, const std::function<bool()>& done, int maxFrames = 200);
void TickFrames(World& world, int frames);

// A small PNG of the given size (solid colour), for picture answers.
std::string MakePng(int width, int height);
