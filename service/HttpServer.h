#pragma once

#include "service/HttpStats.h"

#include <memory>
#include <string>
#include <vector>

class HttpRoutes;

// The event-driven HTTP/1.1 server: a few event-loop threads hold every
// connection, so idle or slow clients cost a socket and a little memory but
// never a thread. Headers and bodies have read time-outs, each client
// address a connection limit, each connection a request cap and an idle
// time-out. Form bodies are decoded as they arrive and charged to a budget
// shared by all requests.
class HttpServer {
public:
    struct Options {
        int threads = 2;
        long long maxBodyBytes = 16LL << 20;
        long long bodyBudgetBytes = 256LL << 20;
        // Body bytes one client address may hold before their signature is
        // checked (a body whose token comes first is checked at once).
        long long unsignedShareBytes = 16LL << 20;
        // Read buffers of all connections receiving a body.
        long long connectionMemoryBytes = 256LL << 20;
        int keepAliveSeconds = 5;
        int keepAliveMaxRequests = 10000;
        int headerTimeoutSeconds = 10;
        int bodyTimeoutSeconds = 15;
        int maxConnections = 10000;
        int maxConnectionsPerClient = 256;
        int listenBacklog = 1024;
        std::string staticDir;
        // Load balancers in front: their connections count toward no
        // per-client limit, and the client of a request they pass on is the
        // address they appended to X-Forwarded-For.
        std::vector<std::string> trustedProxies;
        // Where the server counts what it holds and refuses; may be null.
        HttpStats* stats = nullptr;
    };

    HttpServer(Options options, HttpRoutes& routes);
    ~HttpServer();

    // Binds and listens; the bound port, or -1 with a reason.
    int Listen(const std::string& address, int port, std::string& error);
    // Serves until Stop().
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
