#pragma once

#include "service/HttpRoutes.h"

#include <atomic>
#include <memory>

class DatabaseQueue;
class HealthMonitor;
class MailOutbox;
class MailSender;
class ServiceEndpoints;
class ServiceMetrics;
class SceneModels;
class ServiceStore;

// The HTTP layer's view of the endpoints: form routes, the early token
// check, pictures, health and metrics, and the envelope of HTTP-level
// refusals. Answers held in memory are made on the event loop; whatever
// asks the database waits in a queue of its own (reads apart from saves, so
// stalled writes never hold up a read) and is answered from there.
class ServiceRoutes : public HttpRoutes {
public:
    struct Queues {
        int readThreads = 4;
        int saveThreads = 4;
        size_t capacity = 256;
        int64_t deadlineMs = 5000;
        int modelThreads = 2;
    };

    // outbox may be null (no delivery state in health); models null: no model endpoint.
    ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store, MailSender& mail, ServiceMetrics& metrics,
                  HealthMonitor& monitor, MailOutbox* outbox, Queues queues, SceneModels* models = nullptr);
    ~ServiceRoutes() override;

    int FormRoute(const std::string& path) override;
    Verdict EarlyCheck(int route, const FormFields& fields, HttpReply& reply) override;
    void Answer(int route, FormFields fields, const std::string& client, bool signatureChecked, Reply reply) override;
    bool Get(const std::string& path, Reply reply) override;
    HttpReply Refusal(int status, const std::string& text) override;

    // 200 with what was checked, or 503 naming what failed.
    HttpReply Health();
    HttpReply Metrics();
    // Gives up the work still waiting; the work running ends within its deadline.
    void Stop();

private:
    HttpReply Picture(const std::string& path);
    // Runs work on the queue; a 503 when it cannot be done in time.
    void Queue(DatabaseQueue& queue, std::function<HttpReply()> work, Reply reply);

    ServiceEndpoints& _endpoints;
    ServiceStore& _store;
    MailSender& _mail;
    ServiceMetrics& _metrics;
    HealthMonitor& _monitor;
    MailOutbox* _outbox;
    std::unique_ptr<DatabaseQueue> _reads;
    std::unique_ptr<DatabaseQueue> _saves;
    SceneModels* _models;
    // Exporter runs take seconds: apart, so they never hold up database reads.
    std::unique_ptr<DatabaseQueue> _modelQueue;
    std::atomic<bool> _healthy{true};
    std::atomic<int64_t> _lastLateLogMs{0};
};
