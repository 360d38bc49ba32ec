/*
 * Registers materials and products with the key registry and fills the catalogue's service slots
 * with functions that query the registry, texts, dealer and series when called. They capture
 * nothing, so a change of dealer or series shows in the next call without installing again.
 */
#include "data/scene/CatalogueBindings.h"

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"

namespace {
// The orders settle clashes: when a material and a product share a key, the material is registered
// and productLookup gives null for it.
const bool g_installed = [] {
    ResourceLookup::RegisterResourceType<SkarvoMaterial>(0);
    ResourceLookup::RegisterResourceType<SkarvoProduct>(1);
    // The furniture layer keeps its templates and materials in its own folders.
    ResourceLookup::storeFolders = {CatalogueServices::materialFolder, CatalogueServices::templateFolder};
    CatalogueBindings::Install();
    return true;
}();
}  // namespace

void CatalogueBindings::Install() {
    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        return DVar::GetString(key, fallback);
    };
    CatalogueServices::materialLookup = [](const std::string& key) {
        SkarvoMaterial* m = nullptr;
        ResourceLookup::TryGetReference(key, m);
        return m;
    };
    CatalogueServices::productLookup = [](const std::string& key) {
        SkarvoProduct* p = nullptr;
        ResourceLookup::TryGetReference(key, p);
        return p;
    };
    CatalogueServices::materialExcludes = []() -> const std::unordered_set<std::string>* {
        // Hands out a pointer to the set, not a copy; null means that no dealer is loaded.
        Dealer* dealer = Dealer::loaded();
        return dealer ? &dealer->data.MaterialExcludes() : nullptr;
    };
    CatalogueServices::currentCategories = [] {
        std::vector<CatalogueCategory> out;
        // Without a current series the list stays empty.
        if (const Dealer::Data::Series* series = Dealer::Data::Series::current())
            for (const auto& c : series->categories) {
                CatalogueCategory category{c.key, {}};
                for (const auto& p : c.products)
                    category.products.push_back({p.key, p.materials});
                out.push_back(std::move(category));
            }
        return out;
    };
}
