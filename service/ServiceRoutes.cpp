/*
 * Turns requests into calls on the endpoints, the store and the mail sender, and their results
 * into HTTP replies. For forms, FormRoute yields a number that RunsLong, EarlyCheck and Answer
 * take back; other paths go through Get. Store exceptions during health, metrics and picture
 * requests are caught and logged here. Health keeps its last verdict in _healthy, which Metrics
 * reports.
 */
#include "service/ServiceRoutes.h"

#include "platform/system/Log.h"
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
    Timed(ServiceMetrics& metrics, ServiceMetrics::Kind kind)
        : _metrics(metrics), _kind(kind), _start(SteadyMicroseconds()) {}
    // Runs after the return value is built and also when an exception leaves the scope, so both
    // cases are counted.
    ~Timed() { _metrics.CountRequest(_kind, SteadyMicroseconds() - _start); }

private:
    ServiceMetrics& _metrics;
    ServiceMetrics::Kind _kind;
    int64_t _start;
};

}  // namespace

ServiceRoutes::ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store, MailSender& mail,
                             ServiceMetrics& metrics, SceneModels* models)
    : _endpoints(endpoints), _store(store), _mail(mail), _metrics(metrics), _models(models) {
}

// -1 means that no form is served at the path. The other route methods cast the number back
// without a check, so they must not be given -1.
int ServiceRoutes::FormRoute(const std::string& path) {
    auto endpoint = _endpoints.Find(path);
    return endpoint ? static_cast<int>(*endpoint) : -1;
}

bool ServiceRoutes::RunsLong(int route) {
    return static_cast<ServiceEndpoints::Endpoint>(route) == ServiceEndpoints::Endpoint::SaveAndSend;
}

HttpRoutes::Verdict ServiceRoutes::EarlyCheck(int route, const FormFields& fields, HttpReply& reply) {
    std::string status;
    auto verdict = _endpoints.EarlyCheck(static_cast<ServiceEndpoints::Endpoint>(route), fields, status);
    if (verdict == ServiceEndpoints::Verdict::Refused) {
        // A refused signature still answers with HTTP 200; the failure stands in the body. reply
        // is written only in this case.
        reply = Envelope(200, ServiceAnswer::Failure(status));
        return Verdict::Refused;
    }
    return verdict == ServiceEndpoints::Verdict::Accepted ? Verdict::Accepted : Verdict::Undecided;
}

HttpReply ServiceRoutes::Answer(int route, const FormFields& fields, const std::string& client, bool signatureChecked) {
    // The route is used directly as a metrics kind, which holds only while Kind starts with the
    // Endpoint values in the same order: Scene is 5 in both.
    Timed timed(_metrics, static_cast<ServiceMetrics::Kind>(route));
    auto answer = _endpoints.Handle(static_cast<ServiceEndpoints::Endpoint>(route), fields, client, signatureChecked);
    return {answer.httpStatus, jsonType, std::move(answer.body), {}};
}

std::optional<HttpReply> ServiceRoutes::Get(const std::string& path) {
    if (path == ServiceDefaults::healthPath) {
        Timed timed(_metrics, ServiceMetrics::Health);
        return Health();
    }
    if (path == ServiceDefaults::metricsPath) {
        // The request is counted when this scope ends, after the text is built, so a metrics
        // answer does not include itself.
        Timed timed(_metrics, ServiceMetrics::Metrics);
        return Metrics();
    }
    // Model answers get no Timed here, and without _models such a path falls through to the
    // picture test. GetRunsLong uses the same condition and has to change with it.
    if (_models && SceneModels::IsModelPath(path)) return _models->Get(path, *this);
    if (path.rfind(ServiceDefaults::picturePath, 0) != 0) return std::nullopt;
    Timed timed(_metrics, ServiceMetrics::Picture);
    return Picture(path);
}

bool ServiceRoutes::GetRunsLong(const std::string& path) {
    return _models && SceneModels::IsModelPath(path);
}

// Later checks run even after a failure, so the answer shows the state of each, while status names
// just the first problem found.
HttpReply ServiceRoutes::Health() {
    nlohmann::ordered_json answer;
    std::string failed;
    bool database = true;
    try {
        _store.CheckWritable();
    } catch (const std::exception& e) {
        database = false;
        failed = "Database not writable";
        Log::Error(std::string("health: ") + e.what());
    }
    std::string problem;
    const bool outbox = _mail.OutboxWritable(problem);
    if (!outbox) {
        if (failed.empty()) failed = "Outbox not writable";
        Log::Error("health: " + problem);
    }
    int64_t pending = -1;
    try {
        pending = _store.PendingMailCount();
    } catch (const std::exception& e) {
        if (failed.empty()) failed = "Database not readable";
        Log::Error(std::string("health: ") + e.what());
    }
    const bool healthy = failed.empty();
    // exchange stores the new verdict and returns the old one in one step, so when health requests
    // overlap a change is logged once. _healthy starts true, so a good first check logs nothing.
    const bool was = _healthy.exchange(healthy);
    if (was != healthy) {
        if (healthy)
            Log::Info("health: the database and the outbox take writes again");
        else
            Log::Warning("health: " + failed);
    }
    answer["success"] = healthy;
    answer["status"] = healthy ? "OK" : failed;
    answer["database"] = database ? "writable" : "failing";
    answer["outbox"] = outbox ? "writable" : "failing";
    answer["mailTransport"] = _mail.Transport();
    if (pending >= 0)
        answer["pendingMails"] = pending;
    else
        answer["pendingMails"] = nullptr;
    HttpReply reply = Envelope(healthy ? 200 : 503, answer.dump());
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

// Does not check health itself: it reports what the last Health call found, or true before the
// first one. If the mail count fails, -1 makes Text leave that gauge out.
HttpReply ServiceRoutes::Metrics() {
    int64_t pending = -1;
    try {
        pending = _store.PendingMailCount();
    } catch (const std::exception& e) {
        Log::Error(std::string("metrics: ") + e.what());
    }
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
    // No slash is allowed and no leading dot or minus, so a name like ../x does not reach the
    // store. It gets the same 404 as an unknown picture.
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

// Picture calls this too, so its 404 and 500 answers are counted like other HTTP-level refusals.
HttpReply ServiceRoutes::Refusal(int status, const std::string& text) {
    _metrics.CountRefusal(status);
    return Envelope(status, ServiceAnswer::Failure(text));
}
