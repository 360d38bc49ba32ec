#include "service/ServiceRoutes.h"

#include "platform/system/Log.h"
#include "service/DatabaseQueue.h"
#include "service/HealthMonitor.h"
#include "service/MailOutbox.h"
#include "service/MailSender.h"
#include "service/SceneModels.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceDefaults.h"
#include "service/ServiceEndpoints.h"
#include "service/ServiceMetrics.h"
#include "service/ServiceStore.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

constexpr const char* jsonType = "application/json; charset=utf-8";

HttpReply Envelope(int status, std::string body) {
    return {status, jsonType, std::make_shared<const std::string>(std::move(body)), {}};
}

int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Counts a request with the time from construction to destruction.
class Timed {
public:
    Timed(ServiceMetrics& metrics, ServiceMetrics::Kind kind, int64_t start = SteadyMicroseconds())
        : _metrics(metrics), _kind(kind), _start(start) {}
    ~Timed() { _metrics.CountRequest(_kind, SteadyMicroseconds() - _start); }

private:
    ServiceMetrics& _metrics;
    ServiceMetrics::Kind _kind;
    int64_t _start;
};

}  // namespace

ServiceRoutes::ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store, MailSender& mail,
                             ServiceMetrics& metrics, HealthMonitor& monitor, MailOutbox* outbox, Queues queues,
                             SceneModels* models)
    : _endpoints(endpoints),
      _store(store),
      _mail(mail),
      _metrics(metrics),
      _monitor(monitor),
      _outbox(outbox),
      _reads(std::make_unique<DatabaseQueue>(queues.readThreads, queues.capacity, queues.deadlineMs)),
      _saves(std::make_unique<DatabaseQueue>(queues.saveThreads, queues.capacity, queues.deadlineMs)),
      _models(models) {
    if (_models) _modelQueue = std::make_unique<DatabaseQueue>(queues.modelThreads, queues.capacity, queues.deadlineMs);
}

ServiceRoutes::~ServiceRoutes() {
    Stop();
}

void ServiceRoutes::Stop() {
    _reads->Stop();
    _saves->Stop();
    if (_modelQueue) _modelQueue->Stop();
}

int ServiceRoutes::FormRoute(const std::string& path) {
    auto endpoint = _endpoints.Find(path);
    return endpoint ? static_cast<int>(*endpoint) : -1;
}

HttpRoutes::Verdict ServiceRoutes::EarlyCheck(int route, const FormFields& fields, HttpReply& reply) {
    std::string status;
    auto verdict = _endpoints.EarlyCheck(static_cast<ServiceEndpoints::Endpoint>(route), fields, status);
    if (verdict == ServiceEndpoints::Verdict::Refused) {
        reply = Envelope(200, ServiceAnswer::Failure(status));
        return Verdict::Refused;
    }
    return verdict == ServiceEndpoints::Verdict::Accepted ? Verdict::Accepted : Verdict::Undecided;
}

void ServiceRoutes::Answer(int route, FormFields fields, const std::string& client, bool signatureChecked,
                           Reply reply) {
    const auto endpoint = static_cast<ServiceEndpoints::Endpoint>(route);
    const auto kind = static_cast<ServiceMetrics::Kind>(route);
    const int64_t start = SteadyMicroseconds();
    if (auto answer = _endpoints.FromMemory(endpoint, fields, signatureChecked)) {
        _metrics.CountRequest(kind, SteadyMicroseconds() - start);
        return reply({answer->httpStatus, jsonType, std::move(answer->body), {}});
    }
    auto form = std::make_shared<FormFields>(std::move(fields));
    // Counted with the time spent waiting in the queue.
    auto work = [this, endpoint, kind, form, client, signatureChecked, start] {
        Timed timed(_metrics, kind, start);
        auto answer = _endpoints.Handle(endpoint, *form, client, signatureChecked);
        return HttpReply{answer.httpStatus, jsonType, std::move(answer.body), {}};
    };
    Queue(endpoint == ServiceEndpoints::Endpoint::SaveAndSend ? *_saves : *_reads, std::move(work), std::move(reply));
}

void ServiceRoutes::Queue(DatabaseQueue& queue, std::function<HttpReply()> work, Reply reply) {
    auto shared = std::make_shared<Reply>(std::move(reply));
    queue.Submit(
        [this, work = std::move(work), shared] {
            HttpReply answer;
            try {
                answer = work();
            } catch (const std::exception& e) {
                Log::Error(std::string("request failed: ") + e.what());
                answer = Refusal(500, "Internal error");
            }
            (*shared)(std::move(answer));
        },
        [this, shared](DatabaseQueue::Refusal) {
            const int64_t now = SteadyMicroseconds() / 1000;
            if (now - _lastLateLogMs.exchange(now) > 10000)
                Log::Warning("database work is late or its queue is full; refusing requests");
            (*shared)(Refusal(503, "Server busy"));
        });
}

bool ServiceRoutes::Get(const std::string& path, Reply reply) {
    if (path == ServiceDefaults::healthPath) {
        Timed timed(_metrics, ServiceMetrics::Health);
        reply(Health());
        return true;
    }
    if (path == ServiceDefaults::metricsPath) {
        Timed timed(_metrics, ServiceMetrics::Metrics);
        reply(Metrics());
        return true;
    }
    if (_models && SceneModels::IsModelPath(path)) {
        if (auto known = _models->FromMemory(path, *this)) {
            reply(std::move(*known));
            return true;
        }
        Queue(
            *_modelQueue, [this, path] { return _models->Get(path, *this); }, std::move(reply));
        return true;
    }
    if (path.rfind(ServiceDefaults::picturePath, 0) != 0) return false;
    Queue(
        *_reads,
        [this, path] {
            Timed timed(_metrics, ServiceMetrics::Picture);
            return Picture(path);
        },
        std::move(reply));
    return true;
}

HttpReply ServiceRoutes::Health() {
    // Only what is known already: the database is looked at by the monitor,
    // so a probe never waits for it and a flood of probes never reaches it.
    nlohmann::ordered_json answer;
    HealthMonitor::Database database = _monitor.Current();
    std::string failed = database.problem;
    // Why, for the log when health changes; probes themselves log nothing.
    std::string detail;
    try {
        _store.CheckTarget();
    } catch (const std::exception& e) {
        failed = "Database not writable";
        detail = e.what();
    }
    const bool databaseOk = failed.empty();
    std::string problem;
    const bool writable = _mail.OutboxWritable(problem);
    const bool room = writable && _mail.OutboxHasRoom(problem);
    const bool outbox = writable && room;
    if (!outbox && failed.empty()) {
        failed = writable ? "Outbox disk full" : "Outbox not writable";
        detail = problem;
    }
    std::string delivery = _outbox ? _outbox->DeliveryProblem() : std::string();
    if (!delivery.empty() && failed.empty()) {
        failed = "Mail delivery failing";
        detail = delivery;
    }
    const bool healthy = failed.empty();
    const bool was = _healthy.exchange(healthy);
    if (was != healthy) {
        if (healthy)
            Log::Info("health: the database, the outbox and mail delivery work again");
        else
            Log::Warning("health: " + failed + (detail.empty() ? "" : ": " + detail));
    }
    answer["success"] = healthy;
    answer["status"] = healthy ? "OK" : failed;
    answer["database"] = databaseOk ? "writable" : "failing";
    answer["outbox"] = outbox ? "writable" : "failing";
    answer["mailTransport"] = _mail.Transport();
    answer["mailDelivery"] = delivery.empty() ? "working" : "failing";
    if (database.pendingMails >= 0)
        answer["pendingMails"] = database.pendingMails;
    else
        answer["pendingMails"] = nullptr;
    HttpReply reply = Envelope(healthy ? 200 : 503, answer.dump());
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

HttpReply ServiceRoutes::Metrics() {
    const int64_t pending = _monitor.Current().pendingMails;
    HttpReply reply{200,
                    "text/plain; version=0.0.4; charset=utf-8",
                    std::make_shared<const std::string>(_metrics.Text(pending, _healthy.load())),
                    {}};
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

HttpReply ServiceRoutes::Picture(const std::string& path) {
    const std::string prefix = ServiceDefaults::picturePath;
    std::string name = path.substr(prefix.size());
    const bool plain = !name.empty() && name[0] != '.' && name[0] != '-' &&
                       name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                           std::string::npos;
    std::optional<ServiceStore::Picture> picture;
    try {
        if (plain) picture = _store.GetPicture(name);
    } catch (const std::exception& e) {
        Log::Error("picture " + name + " failed: " + e.what());
        return Refusal(500, "Storage failure");
    }
    if (!picture) return Refusal(404, "Not found");
    HttpReply reply{200, picture->mime, std::make_shared<const std::string>(std::move(picture->bytes)), {}};
    reply.headers.emplace_back("Cache-Control", "public, max-age=3600");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
}

HttpReply ServiceRoutes::Refusal(int status, const std::string& text) {
    _metrics.CountRefusal(status);
    return Envelope(status, ServiceAnswer::Failure(text));
}
