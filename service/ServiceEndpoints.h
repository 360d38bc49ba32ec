#pragma once

#include <string>

class AnswerCache;
class FormFields;
class MailSender;
class ServiceStore;
struct ServiceSettings;

// What each endpoint answers to a form, independent of the HTTP server.
// Every signed form is verified before anything is looked up or stored.
class ServiceEndpoints {
public:
    struct Answer {
        int httpStatus = 200;
        std::string body;
    };

    ServiceEndpoints(const ServiceSettings& settings, ServiceStore& store, MailSender& mail, AnswerCache& cache);

    Answer Countries(const FormFields& form);
    Answer Languages(const FormFields& form);
    Answer Dealer(const FormFields& form);
    Answer Gallery(const FormFields& form);
    Answer Pricelist(const FormFields& form);
    Answer Scene(const FormFields& form);
    Answer Texts(const FormFields& form);
    Answer SaveAndSend(const FormFields& form);

private:
    // Empty when tokenID/token are present and match; else the failure status.
    std::string CheckToken(const FormFields& form) const;
    Answer Refuse(const char* endpoint, const std::string& status) const;

    const ServiceSettings& _settings;
    ServiceStore& _store;
    MailSender& _mail;
    AnswerCache& _cache;
};
