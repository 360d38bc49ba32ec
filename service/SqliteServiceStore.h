#pragma once

#include "service/ServiceStore.h"

class DatabasePool;

// The store on one SQLite file, each call on a pooled connection.
class SqliteServiceStore : public ServiceStore {
public:
    SqliteServiceStore(DatabasePool& pool, std::string pictureBase);
    // Before serving only: answers are built from it without a lock.
    void SetPictureBase(std::string pictureBase) { _pictureBase = std::move(pictureBase); }

    nlohmann::ordered_json Countries() override;
    nlohmann::ordered_json Languages() override;
    std::optional<nlohmann::ordered_json> Dealer(const std::string& email) override;
    std::optional<nlohmann::ordered_json> Gallery(const std::string& dealerEmail) override;
    std::optional<nlohmann::ordered_json> Pricelist(int countryId) override;
    std::optional<nlohmann::ordered_json> Texts(int languageId) override;
    std::optional<std::string> SceneData(const std::string& id) override;
    std::optional<Picture> GetPicture(const std::string& name) override;
    bool SceneExists(const std::string& id) override;
    int64_t CatalogueGeneration() override;

    void StoreScene(const std::string& id, const std::string& data, const std::string& recipient,
                    const std::string& transport, const std::string& message) override;
    std::vector<Mail> DueMails(int64_t nowMs, int limit) override;
    std::optional<int64_t> NextMailDue() override;
    int64_t PendingMailCount() override;
    void MarkMailSent(int64_t mailId) override;
    void MarkMailRetry(int64_t mailId, int attempts, int64_t nextAttemptMs, const std::string& error) override;
    void MarkMailFailed(int64_t mailId, int attempts, const std::string& error) override;
    void MakePendingMailsDue() override;
    void CheckWritable() override;

private:
    std::string PictureUrl(const std::string& nameOrUrl) const;
    // Open connections keep writing to a file that was deleted or replaced;
    // nothing would reach the file at the path, so that is a failure.
    void CheckFileIdentity() const;

    DatabasePool& _pool;
    std::string _pictureBase;
    bool _watchFile = false;
    unsigned long long _device = 0;
    unsigned long long _inode = 0;
};
