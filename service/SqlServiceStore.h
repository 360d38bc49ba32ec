/*
 * Declares a ServiceStore whose catalogue reads, scene storage and mail queue go through one pool
 * of Db connections. The template parameter is the connection class, so a backend reuses these
 * methods by deriving with its own type and adds what is specific to it, as SqliteServiceStore
 * does with CheckTarget. The store's own state is a pool reference and the picture base.
 */
#pragma once

#include "service/DatabasePool.h"
#include "service/ServiceStore.h"

// The store's queries, written once for every SQL backend (SqliteDatabase,
// PgDatabase); each call runs on a pooled connection.
template <class Db>
class SqlServiceStore : public ServiceStore {
public:
    // The store does not own the pool: whoever creates both must destroy the store first.
    SqlServiceStore(DatabasePool<Db>& pool, std::string pictureBase);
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
    int64_t MailPaceUs() override;
    void SetMailPaceUs(int64_t microseconds) override;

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

protected:
    // Protected rather than private, so that a backend's subclass can borrow connections for
    // checks of its own.
    DatabasePool<Db>& _pool;

private:
    std::string PictureUrl(const std::string& nameOrUrl) const;

    std::string _pictureBase;
};
