#pragma once

#include "service/HttpRoutes.h"

#include <atomic>

class MailSender;
class ServiceEndpoints;
class ServiceMetrics;
class SceneModels;
class ServiceStore;

// The HTTP layer's view of the endpoints: form routes, the early token
// check, pictures, health and metrics, and the envelope of HTTP-level
// refusals.
class ServiceRoutes : public HttpRoutes {
public:
    ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store, MailSender& mail, ServiceMetrics& metrics,
                  SceneModels* models = nullptr);

    int FormRoute(const std::string& path) override;
    bool RunsLong(int route) override;
    Verdict EarlyCheck(int route, const FormFields& fields, HttpReply& reply) override;
    HttpReply Answer(int route, const FormFields& fields, const std::string& client, bool signatureChecked) override;
    std::optional<HttpReply> Get(const std::string& path) override;
    bool GetRunsLong(const std::string& path) override;
    HttpReply Refusal(int status, const std::string& text) override;

    // 200 with what was checked, or 503 naming what failed.
    HttpReply Health();
    HttpReply Metrics();

private:
    HttpReply Picture(const std::string& path);

    ServiceEndpoints& _endpoints;
    ServiceStore& _store;
    MailSender& _mail;
    ServiceMetrics& _metrics;
    SceneModels* _models;
    std::atomic<bool> _healthy{true};
};
