#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The service's reads and writes, one method per question the endpoints and
// the mail sender ask. Records come back with the app's member names;
// picture names are turned into addresses under the picture base. Failures
// of the storage itself are thrown as std::runtime_error.
class ServiceStore {
public:
    struct Picture {
        std::string mime;
        std::string bytes;
    };

    // A mail committed with its scene, waiting for the sender.
    struct Mail {
        int64_t id = 0;
        std::string sceneId;
        std::string recipient;
        std::string message;
        std::string createdAt;
        int attempts = 0;
    };

    virtual ~ServiceStore() = default;

    virtual nlohmann::ordered_json Countries() = 0;
    virtual nlohmann::ordered_json Languages() = 0;
    // Nothing when no dealer has that address (compared without letter case).
    virtual std::optional<nlohmann::ordered_json> Dealer(const std::string& email) = 0;
    virtual std::optional<nlohmann::ordered_json> Gallery(const std::string& dealerEmail) = 0;
    virtual std::optional<nlohmann::ordered_json> Pricelist(int countryId) = 0;
    virtual std::optional<nlohmann::ordered_json> Texts(int languageId) = 0;
    virtual std::optional<std::string> SceneData(const std::string& id) = 0;
    virtual std::optional<Picture> GetPicture(const std::string& name) = 0;
    virtual bool SceneExists(const std::string& id) = 0;
    // Bumped by every catalogue import.
    virtual int64_t CatalogueGeneration() = 0;
    // The time one mail delivery takes (microseconds), as the instance that
    // delivers measured it, so the others judge the backlog alike; 0: unknown.
    virtual int64_t MailPaceUs() = 0;
    virtual void SetMailPaceUs(int64_t microseconds) = 0;

    // One transaction: the scene and its pending mail.
    virtual void StoreScene(const std::string& id, const std::string& data, const std::string& recipient,
                            const std::string& transport, const std::string& message) = 0;
    // Pending mails whose next attempt is due at nowMs (milliseconds since the epoch).
    virtual std::vector<Mail> DueMails(int64_t nowMs, int limit) = 0;
    // The earliest next attempt of any pending mail.
    virtual std::optional<int64_t> NextMailDue() = 0;
    virtual int64_t PendingMailCount() = 0;
    virtual void MarkMailSent(int64_t mailId) = 0;
    virtual void MarkMailRetry(int64_t mailId, int attempts, int64_t nextAttemptMs, const std::string& error) = 0;
    // Given up; the scene stays stored.
    virtual void MarkMailFailed(int64_t mailId, int attempts, const std::string& error) = 0;
    // Every pending mail due at once (after a start).
    virtual void MakePendingMailsDue() = 0;
    // Throws with the reason unless the storage takes writes now.
    virtual void CheckWritable() = 0;
    // Throws when writes would not reach the database the service opened
    // (its file deleted or replaced); asks no database.
    virtual void CheckTarget() {}

    // Instances sharing one database take turns with the outbox: true while
    // this one delivers it.
    virtual bool HoldsOutbox() { return true; }
    // How often the outbox looks for mails that other instances committed;
    // 0 when no other instance can.
    virtual int64_t SharedOutboxPollMs() const { return 0; }
};
