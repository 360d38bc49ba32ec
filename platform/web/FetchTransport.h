#pragma once
#include <map>
#include <memory>

#include "platform/net/IHttpTransport.h"

// The browser's fetch (emscripten's fetch API) for the web build. The
// browser finishes transfers between frames; Poll hands the finished ones to
// their requests, so a request never completes inside Start.
class FetchTransport final : public IHttpTransport {
public:
    FetchTransport();
    ~FetchTransport() override;

    void Start(HttpRequest& request) override;
    void Poll() override;
    void Abort(HttpRequest& request) override;

    struct Transfer;  // one running transfer; internal

private:
    void Remove(HttpRequest* request);

    std::map<HttpRequest*, std::unique_ptr<Transfer>> _transfers;
};
