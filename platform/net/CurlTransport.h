#pragma once
#include <map>
#include <memory>

#include "platform/net/IHttpTransport.h"

// libcurl's multi interface: transfers advance in Poll without blocking.
// Only http and https (redirects included); certificates are verified.
class CurlTransport final : public IHttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;

    void Start(HttpRequest& request) override;
    void Poll() override;
    void Abort(HttpRequest& request) override;

    struct Transfer;  // one running transfer; internal

private:
    void Complete(Transfer& t, int curlCode);
    void Remove(HttpRequest* request);

    void* _multi = nullptr;
    std::map<HttpRequest*, std::unique_ptr<Transfer>> _transfers;
};
