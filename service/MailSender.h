#pragma once

#include <cstdint>
#include <string>

struct ServiceSettings;

// Delivers a finished message: to the configured SMTP server, or else as a
// .eml file in the outbox folder.
class MailSender {
public:
    explicit MailSender(const ServiceSettings& settings);

    // "smtp" or "outbox"
    const char* Transport() const;
    // fileStem names the outbox file; a file already there with that name
    // counts as delivered, so a mail retried after a crash is written once.
    bool Deliver(const std::string& message, const std::string& recipient, const std::string& fileStem,
                 std::string& error);
    // Whether the outbox folder takes files (creating it as a delivery
    // would); always true with SMTP. Fills the reason when not.
    bool OutboxWritable(std::string& problem) const;
    // Whether the outbox's file system has room for a message; always true
    // with SMTP. Fills the reason when not.
    bool OutboxHasRoom(std::string& problem) const;
    // Half-written outbox files of an interrupted run.
    void RemoveTemporaryFiles();

private:
    bool WriteOutbox(const std::string& message, const std::string& fileStem, std::string& error);
    bool SendSmtp(const std::string& message, const std::string& recipient, std::string& error);

    std::string _outbox;
    std::string _smtpUrl;
    std::string _smtpUser;
    std::string _smtpPassword;
    std::string _fromAddress;
    // Connecting and sending; the relay's answer to the data may take longer.
    int64_t _attemptTimeoutMs = 0;
};
