/*
 * Passes each request of the furniture layer to its slot, or gives a built-in answer while that
 * slot is empty. Without a lookup slot, materials and products come from one process-wide
 * registry, which loads a content folder at the first lookup made while a world exists and then
 * answers from its maps. The two maps are built separately, each on its own first lookup. A world
 * reset clears the registry, since its entries were found in that world's assets.
 */
#include "catalogue/CatalogueServices.h"

#include <unordered_map>

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"

namespace {

// Templates and materials of the content folder by key, found once per world.
struct DefaultRegistry {
    bool materialsBuilt = false;
    bool productsBuilt = false;
    std::unordered_map<std::string, Ref<SkarvoMaterial>> materials;
    std::unordered_map<std::string, Ref<SkarvoProduct>> products;

    void Clear() { *this = DefaultRegistry(); }

    void BuildMaterials(World& world) {
        // Set before the load, so a folder that yields nothing is not loaded again on every
        // lookup; only Clear() allows another try.
        materialsBuilt = true;
        world.assets().LoadFolder(CatalogueServices::materialFolder);
        for (SkarvoMaterial* m : world.assets().FindAll<SkarvoMaterial>()) {
            std::string key = m->GetKey();
            if (!key.empty() && key != "ignore") materials.emplace(key, m);
        }
    }
    void BuildProducts(World& world) {
        productsBuilt = true;
        world.assets().LoadFolder(CatalogueServices::templateFolder);
        for (GameObject* t : world.assets().templates()) {
            auto* p = t->GetComponent<SkarvoProduct>();
            if (!p) continue;
            std::string key = p->GetKey();
            if (!key.empty() && key != "ignore") products.emplace(key, p);
        }
    }
};

// A function-local static exists from its first use, so the registry is ready whatever order the
// program's static objects start in.
DefaultRegistry& Registry() {
    static DefaultRegistry registry;
    return registry;
}

const bool g_reset = (World::AddResetHook([] { Registry().Clear(); }), true);

}  // namespace

std::string CatalogueServices::GetText(const std::string& key, const std::string& fallback) {
    return textLookup ? textLookup(key, fallback) : fallback;
}

SkarvoMaterial* CatalogueServices::FindMaterial(const std::string& key) {
    // A filled slot has the last word: its null is returned as it is, without a second search in
    // the folder registry.
    if (materialLookup) return materialLookup(key);
    World* world = World::CurrentOrNull();
    // Leaves the built flag untouched, so a lookup made before there is a world does not stop a
    // later one from building.
    if (!world) return nullptr;
    DefaultRegistry& r = Registry();
    if (!r.materialsBuilt) r.BuildMaterials(*world);
    auto it = r.materials.find(key);
    return it == r.materials.end() ? nullptr : it->second.get();
}

SkarvoProduct* CatalogueServices::FindProduct(const std::string& key) {
    if (productLookup) return productLookup(key);
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    DefaultRegistry& r = Registry();
    if (!r.productsBuilt) r.BuildProducts(*world);
    auto it = r.products.find(key);
    return it == r.products.end() ? nullptr : it->second.get();
}

bool CatalogueServices::HasMaterialExcludes() {
    if (!materialExcludes) return false;
    const auto* set = materialExcludes();
    // A null set and an empty one both count as no exclusions.
    return set && !set->empty();
}

bool CatalogueServices::IsMaterialExcluded(const std::string& nameKey) {
    if (!materialExcludes) return false;
    const auto* set = materialExcludes();
    return set && set->count(nameKey) > 0;
}

std::vector<CatalogueCategory> CatalogueServices::CurrentCategories() {
    return currentCategories ? currentCategories() : std::vector<CatalogueCategory>{};
}

void CatalogueServices::InspectProduct(SkarvoProduct* product) {
    if (inspectProduct) inspectProduct(product);
}

void CatalogueServices::RefreshAccessorySwitches() {
    if (refreshAccessorySwitches) refreshAccessorySwitches();
}

void CatalogueServices::RefreshMeasurer() {
    if (refreshMeasurer) refreshMeasurer();
}

void CatalogueServices::ShowPopup(const std::string& title, const std::string& text, const std::string& button) {
    if (showPopup) showPopup(title, text, button);
}

bool CatalogueServices::RoomShown() {
    // An empty slot counts as shown here, so callers that wait for the room, such as
    // DriverWarning, are not held back for good.
    return !roomShown || roomShown();
}

void CatalogueServices::ClearDefaultRegistry() {
    Registry().Clear();
}

// Empties the slots and the registry, but leaves materialFolder and templateFolder as they were
// set.
void CatalogueServices::Reset() {
    textLookup = nullptr;
    materialLookup = nullptr;
    productLookup = nullptr;
    materialExcludes = nullptr;
    currentCategories = nullptr;
    inspectProduct = nullptr;
    refreshAccessorySwitches = nullptr;
    refreshMeasurer = nullptr;
    showPopup = nullptr;
    roomShown = nullptr;
    ClearDefaultRegistry();
}
