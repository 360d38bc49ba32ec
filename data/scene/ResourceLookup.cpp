/*
 * Builds one shared map from keys to objects and answers lookups from it. The first Lookup runs
 * Initialize, which loads the store folders, then adds the authored entries, then the resources
 * type by type. Loading has to come first because the later steps gather from the loaded templates
 * and assets, and since a step never replaces a key already present, the order of steps decides
 * who wins. A world reset drops the map but keeps the registered types, so the next lookup can
 * rebuild it.
 */
#include "data/scene/ResourceLookup.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "catalogue/SkarvoProduct.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(ResourceLookup)

namespace {
struct ResourceType {
    int order;
    bool isAsset;
    ResourceLookup::ResourceCast cast;
    const TypeInfo* type;
};

// A function-local static is created on first use, so static initialisers in other source files
// can register types whatever order they run in.
std::vector<ResourceType>& Types() {
    static std::vector<ResourceType> types;
    return types;
}

// The optional separates "not built yet" from "built but empty"; without it an empty registry
// would be rebuilt on every lookup.
std::optional<std::unordered_map<std::string, Ref<Object>>>& Cache() {
    static std::optional<std::unordered_map<std::string, Ref<Object>>> cache;
    return cache;
}

const bool g_resetHook = [] {
    World::AddResetHook([] { Cache().reset(); });
    return true;
}();

// "Name (Type)" of a registered object.
std::string Describe(const Object* obj) {
    if (!obj) return "null";
    const auto* c = dynamic_cast<const Component*>(obj);
    const std::string& n = c && c->gameObject() ? c->gameObject()->name : obj->name;
    return n + " (" + obj->GetType().name() + ")";
}

template <class T>
void CollectFromTemplates(World& world, std::vector<T*>& out) {
    for (GameObject* root : world.assets().templates())
        if (root && root->IsAlive()) root->GetComponentsInChildren(out, true);
}

void LoadStore(World& world) {
    for (const std::string& folder : ResourceLookup::storeFolders)
        for (const std::string& failure : world.assets().LoadFolder(folder))
            Log::Warning("Resource store: " + failure);
}

void AddEntries(World& world, std::unordered_map<std::string, Ref<Object>>& cache) {
    std::vector<ResourceLookup*> entries;
    // Entries on templates are gathered before those in the world, so a template's entry wins when
    // both carry the same key.
    CollectFromTemplates(world, entries);
    for (ResourceLookup* e : world.FindObjectsOfType<ResourceLookup>(true)) entries.push_back(e);
    for (ResourceLookup* e : entries) {
        if (cache.count(e->key)) {
            Log::Info("Resources already contains key " + e->key, e);
            continue;
        }
        // An entry without a reference does not claim its key, so a later entry or resource can
        // still take it.
        if (!e->reference) {
            Log::Warning("Resource entry " + e->key + " has no reference", e);
            continue;
        }
        cache[e->key] = Ref<Object>(e->reference.get());
    }
}

void AddResources(World& world, const ResourceType& type, std::unordered_map<std::string, Ref<Object>>& cache) {
    std::vector<Object*> objects;
    if (type.isAsset) {
        for (Asset* a : world.assets().FindAll<Asset>()) objects.push_back(a);
    } else {
        std::vector<Component*> components;
        CollectFromTemplates(world, components);
        objects.assign(components.begin(), components.end());
    }
    for (Object* obj : objects) {
        const IResource* resource = type.cast(obj);
        if (!resource) continue;  // another type
        std::string key = resource->GetKey();
        if (key.empty()) {
            Log::Warning("Resource has empty key (" + Describe(obj) + ")", obj);
            continue;
        }
        // This key lets an object opt out of the registry without a warning, however many objects
        // use it.
        if (key == "ignore") continue;
        auto found = cache.find(key);
        if (found != cache.end()) {
            Log::Warning("Resource dublicate: key '" + key + "' (" + Describe(obj) + ")", obj);
            Object* kept = found->second.get();
            Log::Warning("Resource dublicate: key '" + key + "' (" + Describe(kept) + ")", kept);
            continue;
        }
        cache[key] = Ref<Object>(obj);
    }
}
}  // namespace

void ResourceLookup::RegisterResourceType(int order, bool isAsset, ResourceCast cast, const TypeInfo* type) {
    auto& types = Types();
    // Registering a type again changes nothing, even with a different order.
    for (auto& t : types)
        if (t.type == type) return;
    types.push_back({order, isAsset, cast, type});
    // The stable sort keeps types of equal order in the sequence they were registered: A(1), B(0),
    // C(1) becomes B, A, C.
    std::stable_sort(types.begin(), types.end(), [](auto& a, auto& b) { return a.order < b.order; });
}

bool ResourceLookup::Initialized() { return Cache().has_value(); }

void ResourceLookup::Initialize() {
    // The map exists from here on, even without a world: lookups then find nothing until
    // Initialize runs again or a world reset drops the map.
    Cache().emplace();
    World* world = World::CurrentOrNull();
    if (!world) return;
    auto& cache = *Cache();
    LoadStore(*world);
    AddEntries(*world, cache);
    for (const ResourceType& type : Types()) AddResources(*world, type, cache);
}

Object* ResourceLookup::Lookup(const std::string& key) {
    if (!Initialized()) Initialize();
    auto& cache = *Cache();
    // Uses find because operator[] would insert an empty entry for each unknown key.
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second.get();
}

void ResourceLookup::WarnMissing(const std::string& key) {
    Log::Warning("Key '" + key + "' does not exist in KeyReference cache");
}

void ResourceLookup::WarnMismatch(const std::string& key, const Object* cached, const std::string& requested) {
    Log::Warning("Key '" + key + "' found but mismatched type. Cached: " + cached->GetType().name() +
                 " Requested: " + requested);
}

std::string ResourceLookup::NormalizeKey(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only the space character is dropped: "Oak Table 2" becomes "OAKTABLE2", while tabs and
    // hyphens stay. Lookup does not normalise, so callers must pass the key in its stored form.
    for (char c : text)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void ResourceLookup::Reset() {
    if (gameObject()) key = NormalizeKey(gameObject()->name);
}

void ResourceLookup::SelectProduct() {
    if (gameObject()) reference = gameObject()->GetComponent<SkarvoProduct>();
}

void ResourceLookup::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("reference", reference);
    r.Field("key", key);
}
