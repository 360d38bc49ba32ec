#pragma once
#include <functional>
#include <vector>

#include "platform/net/HttpResponse.h"
#include "platform/net/IHttpTransport.h"

// An in-process transport for tests and offline tools: a handler function
// answers each request. Answers are delivered by a later frame's poll, never
// in the frame the request was started (after `latencyFrames` more frames,
// reporting progress meanwhile).
class LocalHttpTransport final : public IHttpTransport {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LocalHttpTransport(Handler handler) : _handler(std::move(handler)) {}

    void Start(HttpRequest& request) override;
    void Poll() override;
    void Abort(HttpRequest& request) override;

    int latencyFrames = 0;
    size_t pending() const { return _queue.size(); }

private:
    struct Pending {
        HttpRequest* request;
        int startFrame;
    };
    Handler _handler;
    std::vector<Pending> _queue;
};
