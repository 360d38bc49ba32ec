#pragma once

#include "platform/system/Log.h"
#include "service/RateLimiter.h"
#include "service/SceneCache.h"

#include <memory>
#include <optional>
#include <string>

class AnswerCache;
class FormFields;
class LogThrottle;
class MailOutbox;
class MailSender;
class ServiceMetrics;
class ServiceStore;
struct ServiceSettings;

// What each endpoint answers to a form, independent of the HTTP server.
// Every signed form is verified before anything is looked up or stored.
class ServiceEndpoints {
public:
    enum class Endpoint { Countries, Languages, Dealer, Gallery, Pricelist, Scene, Texts, SaveAndSend };
    enum class Verdict { Undecided, Accepted, Refused };

    struct Answer {
        int httpStatus = 200;
        std::shared_ptr<const std::string> body;
    };

    // outbox may be null: mails then wait for the next start; metrics may be
    // null: nothing is counted; throttle may be null: every refusal is logged.
    ServiceEndpoints(const ServiceSettings& settings, ServiceStore& store, MailSender& mail, MailOutbox* outbox,
                     AnswerCache& cache, ServiceMetrics* metrics = nullptr, LogThrottle* throttle = nullptr);

    // The endpoint served at a request path.
    std::optional<Endpoint> Find(const std::string& path) const;
    // Judges the signature as soon as the fields it covers have arrived, so
    // a body with a wrong token is refused before the rest is read.
    Verdict EarlyCheck(Endpoint endpoint, const FormFields& form, std::string& status) const;
    // The whole form; client is the peer's address (for rate limits).
    // signatureChecked: EarlyCheck accepted this form's signature already, so
    // it is not computed twice.
    Answer Handle(Endpoint endpoint, const FormFields& form, const std::string& client, bool signatureChecked = false);
    // The answer when it needs no database (a refusal, a cached body);
    // nothing when Handle must ask the store. Cheap enough for an event loop.
    std::optional<Answer> FromMemory(Endpoint endpoint, const FormFields& form, bool signatureChecked);

    static const char* Name(Endpoint endpoint);
    // One text per mailbox, however the address spells it (letter case, a
    // quoted local part, a +tag, a trailing dot): what recipient limits count.
    static std::string RecipientKey(const std::string& address);

private:
    // memoryOnly: nothing instead of asking the store.
    std::optional<Answer> Dispatch(Endpoint endpoint, const FormFields& form, const std::string& client,
                                   bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Countries(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Languages(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Dealer(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Gallery(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Pricelist(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Scene(const FormFields& form, bool signatureChecked, bool memoryOnly);
    std::optional<Answer> Texts(const FormFields& form, bool signatureChecked, bool memoryOnly);
    Answer SaveAndSend(const FormFields& form, const std::string& client);

    // Empty when tokenID/token are present and match; else the failure status.
    std::string CheckToken(const FormFields& form, bool signatureChecked) const;
    Answer Refuse(const char* endpoint, const std::string& status) const;
    Answer RefuseSave(const std::string& status) const;
    void Note(Log::Level level, const std::string& line) const;

    const ServiceSettings& _settings;
    ServiceStore& _store;
    MailSender& _mail;
    MailOutbox* _outbox;
    AnswerCache& _cache;
    ServiceMetrics* _metrics;
    LogThrottle* _throttle;
    SceneCache _scenes;
    RateLimiter _savesPerClient;
    RateLimiter _savesPerRecipient;
};
