#include "service/ServiceRoutes.h"

#include "service/ServiceAnswer.h"
#include "service/ServiceDefaults.h"
#include "service/ServiceEndpoints.h"
#include "service/ServiceLog.h"
#include "service/ServiceStore.h"

namespace {

constexpr const char* jsonType = "application/json; charset=utf-8";

HttpReply Envelope(int status, std::string body) {
    return {status, jsonType, std::make_shared<const std::string>(std::move(body)), {}};
}

}  // namespace

ServiceRoutes::ServiceRoutes(ServiceEndpoints& endpoints, ServiceStore& store) : _endpoints(endpoints), _store(store) {
}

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
        reply = Envelope(200, ServiceAnswer::Failure(status));
        return Verdict::Refused;
    }
    return verdict == ServiceEndpoints::Verdict::Accepted ? Verdict::Accepted : Verdict::Undecided;
}

HttpReply ServiceRoutes::Answer(int route, const FormFields& fields, const std::string& client) {
    auto answer = _endpoints.Handle(static_cast<ServiceEndpoints::Endpoint>(route), fields, client);
    return {answer.httpStatus, jsonType, std::move(answer.body), {}};
}

std::optional<HttpReply> ServiceRoutes::Get(const std::string& path) {
    const std::string prefix = ServiceDefaults::picturePath;
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    std::string name = path.substr(prefix.size());
    const bool plain = !name.empty() && name[0] != '.' && name[0] != '-' &&
                       name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                           std::string::npos;
    std::optional<ServiceStore::Picture> picture;
    try {
        if (plain) picture = _store.GetPicture(name);
    } catch (const std::exception& e) {
        ServiceLog::Error("picture " + name + " failed: " + e.what());
        return Refusal(500, "Storage failure");
    }
    if (!picture) return Refusal(404, "Not found");
    HttpReply reply{200, picture->mime, std::make_shared<const std::string>(std::move(picture->bytes)), {}};
    reply.headers.emplace_back("Cache-Control", "public, max-age=3600");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
}

HttpReply ServiceRoutes::Refusal(int status, const std::string& text) {
    return Envelope(status, ServiceAnswer::Failure(text));
}
