#pragma once

class HttpRequest;

// Carries requests for the HttpClient. Start never blocks and never finishes
// the request itself; Poll advances every transfer without waiting and
// finishes the completed ones. The client owns the requests and calls Abort
// before it drops one that is still running.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual void Start(HttpRequest& request) = 0;
    virtual void Poll() = 0;
    virtual void Abort(HttpRequest& request) = 0;
};
