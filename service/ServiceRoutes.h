#pragma once

#include "service/HttpRoutes.h"

class ServiceEndpoints;
class ServiceStore;

// The HTTP layer's view of the endpoints: form routes, the early token
// check, pictures and the envelope of HTTP-level refusals.
class ServiceRoutes : public HttpRoutes {
public:
    ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store);

    int FormRoute(const std::string& path) override;
    bool RunsLong(int route) override;
    Verdict EarlyCheck(int route, const FormFields& fields, HttpReply& reply) override;
    HttpReply Answer(int route, const FormFields& fields, const std::string& client) override;
    std::optional<HttpReply> Get(const std::string& path) override;
    HttpReply Refusal(int status, const std::string& text) override;

private:
    ServiceEndpoints& _endpoints;
    ServiceStore& _store;
};
