#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

class DatabasePool;

// The service's reads and writes, one method per question the endpoints ask.
// Records come back with the app's member names; picture names are turned
// into addresses under the picture base.
class ServiceStore {
public:
    struct Picture {
        std::string mime;
        std::string bytes;
    };

    ServiceStore(DatabasePool& pool, std::string pictureBase);

    nlohmann::ordered_json Countries();
    nlohmann::ordered_json Languages();
    // Nothing when no dealer has that address (compared without letter case).
    std::optional<nlohmann::ordered_json> Dealer(const std::string& email);
    std::optional<nlohmann::ordered_json> Gallery(const std::string& dealerEmail);
    std::optional<nlohmann::ordered_json> Pricelist(int countryId);
    std::optional<nlohmann::ordered_json> Texts(int languageId);
    std::optional<std::string> SceneData(const std::string& id);
    std::optional<Picture> GetPicture(const std::string& name);

    // One transaction: the scene and its mail record.
    void StoreScene(const std::string& id, const std::string& data, const std::string& recipient,
                    const std::string& transport);
    void RemoveScene(const std::string& id);
    bool SceneExists(const std::string& id);
    // Bumped by every catalogue import.
    int64_t CatalogueGeneration();

    const std::string& PictureBase() const { return _pictureBase; }

private:
    std::string PictureUrl(const std::string& nameOrUrl) const;

    DatabasePool& _pool;
    std::string _pictureBase;
};
