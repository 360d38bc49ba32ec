#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FormFields;

// One answer of the HTTP layer; the body is shared so cached answers are
// sent without a copy.
struct HttpReply {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What the HTTP layer asks the application: which paths take forms, whether
// a form may be refused before its body is complete, the answers, and the
// envelope of a refusal at the HTTP level.
class HttpRoutes {
public:
    enum class Verdict { Undecided, Accepted, Refused };

    virtual ~HttpRoutes() = default;

    // The form route at a path (POST only), or -1.
    virtual int FormRoute(const std::string& path) = 0;
    // Routes whose answers take long (storage writes) run off the event loop.
    virtual bool RunsLong(int route) = 0;
    // Looks at the fields received so far; a refusal fills `reply`.
    virtual Verdict EarlyCheck(int route, const FormFields& fields, HttpReply& reply) = 0;
    // signatureChecked: EarlyCheck accepted the fields it judged, which a
    // repeated name cannot change (the first value counts).
    virtual HttpReply Answer(int route, const FormFields& fields, const std::string& client, bool signatureChecked) = 0;
    // A GET served by the application (pictures); nothing when the path is
    // not one of its own, so static files are tried.
    virtual std::optional<HttpReply> Get(const std::string& path) = 0;
    // GETs whose answers take long (models built on demand) run off the event loop.
    virtual bool GetRunsLong(const std::string& path) { return false; }
    // The answer of a refusal with an HTTP status (404, 413, 503...).
    virtual HttpReply Refusal(int status, const std::string& text) = 0;
};
