#pragma once

#include <string>

struct ServiceSettings;

// Delivers a finished message: to the configured SMTP server, or else as a
// .eml file in the outbox folder.
class MailSender {
public:
    explicit MailSender(const ServiceSettings& settings);

    // "smtp" or "outbox"
    const char* Transport() const;
    bool Deliver(const std::string& message, const std::string& recipient, const std::string& sceneId,
                 std::string& error);

private:
    bool WriteOutbox(const std::string& message, const std::string& sceneId, std::string& error);
    bool SendSmtp(const std::string& message, const std::string& recipient, std::string& error);

    std::string _outbox;
    std::string _smtpUrl;
    std::string _smtpUser;
    std::string _smtpPassword;
    std::string _fromAddress;
};
