#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <string>
#include <vector>

#include "platform/scene/Event.h"
#include "platform/scene/Reflector.h"

class UIImage;

// The dealer record: texts for e-mails and the splash window, the shop
// addresses, excluded materials and the catalogue of series.
class DealerData {
public:
    struct Product {
        std::string key;                     // catalogue key of a furniture product
        std::vector<std::string> materials;  // held, not read

        bool operator==(const Product&) const = default;
        void Reflect(Reflector& r) {
            r.Field("key", key);
            r.Field("materials", materials);
        }
    };

    struct Category {
        std::string key;  // display-text key of the title; also its fallback
        std::vector<Product> products;

        bool operator==(const Category&) const = default;
        void Reflect(Reflector& r) {
            r.Field("key", key);
            r.Field("products", products);
        }
    };

    struct Series {
        int32_t serieID = 0;
        std::string key;
        std::vector<Category> categories;

        bool operator==(const Series&) const = default;
        void Reflect(Reflector& r) {
            r.Field("serieID", serieID);
            r.Field("key", key);
            r.Field("categories", categories);
        }

        // The series the user works in, or nullptr. It is held as a copy, so
        // it stays valid when a new dealer record arrives; a series equal to
        // the current one counts as the same series.
        static const Series* current();
        // Stores a copy and raises onChanged, unless `series` equals the current one.
        static void SetCurrent(const Series* series);
        static Event<>& onChanged();
        // Logs "Set current series: key, id" and makes this series current.
        void Set() const;
    };

    std::string name;
    int32_t countryID = 0;  // <= 0: none
    std::string emailPre;
    std::string emailPost;
    std::string logoUrl;
    std::shared_ptr<UIImage> logo;
    std::string splashHeader;
    std::string splashText;
    std::string splashButton;
    std::string splashImageUrl;
    std::shared_ptr<UIImage> splashImage;
    bool splashEnabled = false;
    std::string magentoUrl;
    std::string magentoPost;
    std::vector<Series> series;

    // Fetches the splash picture, then the logo, one at a time, and calls
    // `onFinish`; a failed picture is logged and skipped. Once done, a
    // further call finishes at once. The record must outlive the chain.
    void DownloadTexture(std::function<void()> onFinish);

    // Material keys this dealer does not offer, as a set for lookups; built
    // from the stored list on first use (also for an authored record).
    const std::unordered_set<std::string>& MaterialExcludes() const;
    std::unordered_set<std::string>& MaterialExcludes();
    const std::vector<std::string>& materialExcludesList() const { return materialExcludes; }
    int downloadStep() const { return downloadProgess; }

    void OnAfterDeserialize();
    void OnBeforeSerialize();

    void Reflect(Reflector& r) {
        r.Field("name", name);
        r.Field("countryID", countryID);
        r.Field("emailPre", emailPre);
        r.Field("emailPost", emailPost);
        r.Field("logoUrl", logoUrl);
        r.Field("splashHeader", splashHeader);
        r.Field("splashText", splashText);
        r.Field("splashButton", splashButton);
        r.Field("splashImageUrl", splashImageUrl);
        r.Field("splashEnabled", splashEnabled);
        r.Field("magentoUrl", magentoUrl);
        r.Field("magentoPost", magentoPost);
        r.Field("materialExcludes", materialExcludes);
        r.Field("series", series);
    }

private:
    std::vector<std::string> materialExcludes;
    int32_t downloadProgess = 0;
    mutable std::optional<std::unordered_set<std::string>> _materialExcludes;
};
