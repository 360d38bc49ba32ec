/*
 * Keeps what content loading produced, indexed by path, and answers lookups in it. Load returns
 * the stored object or hands the path to a ContentLoader, which as a friend writes the entries and
 * templates itself; LoadFolder sends each file it finds through Load. Assets are owned here,
 * template roots are only pointed to.
 */
#include "platform/scene/AssetStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/scene/ContentLoader.h"
#include "platform/scene/World.h"
#include "platform/system/JsonText.h"
#include "platform/system/Log.h"

namespace fs = std::filesystem;

AssetStore::AssetStore(World& world, std::string contentRoot) : _world(world), _root(std::move(contentRoot)) {}

AssetStore::~AssetStore() = default;

std::string AssetStore::FullPath(const std::string& path) const {
    if (_root.empty() || (!path.empty() && path[0] == '/')) return path;
    return _root + "/" + path;
}

Object* AssetStore::Load(const std::string& path, std::string* error) {
    auto it = _entries.find(path);
    // An object whose fields are still loading is already returned here, which lets files refer to
    // each other in a circle.
    if (it != _entries.end() && it->second.object) return it->second.object;
    // Paths come from content; keep them inside the content root.
    if (path.find("..") != std::string::npos) {
        if (error) *error = path + ": paths may not leave the content folder";
        return nullptr;
    }
    ContentLoader loader(_world);
    std::string err;
    Object* obj = loader.LoadFile(path, err);
    if (!obj && error) *error = err;
    return obj;
}

std::vector<std::string> AssetStore::LoadFolder(const std::string& folder) {
    std::vector<std::string> failures;
    fs::path base = fs::path(FullPath(folder));
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return failures;
    std::vector<std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(base, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        files.push_back(fs::relative(entry.path(), fs::path(FullPath(""))).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& rel : files) {
        // A reference in an earlier file may have loaded this one already. Testing count first
        // keeps operator[] from adding an empty entry.
        if (_entries.count(rel) && _entries[rel].object) continue;
        if (IsSceneFile(rel)) continue;
        std::string err;
        if (!Load(rel, &err)) failures.push_back(err);
    }
    return failures;
}

bool AssetStore::IsSceneFile(const std::string& path) const {
    std::ifstream in(FullPath(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json doc;
    std::string error;
    // A file that does not parse counts as no scene, so LoadFolder still passes it to Load and
    // collects the error.
    return JsonText::Parse(text, doc, error) && doc.is_object() && doc.contains("objects");
}

void AssetStore::Adopt(std::unique_ptr<Asset> asset) { _assets.push_back(std::move(asset)); }

void AssetStore::Forget(const std::string& path) { _entries.erase(path); }

void AssetStore::Unload(Object* obj) {
    // The index and the template list drop the pointer before the last step destroys an owned
    // asset.
    for (auto it = _entries.begin(); it != _entries.end();)
        it = it->second.object == obj ? _entries.erase(it) : std::next(it);
    _templates.erase(std::remove(_templates.begin(), _templates.end(), obj), _templates.end());
    _assets.erase(std::remove_if(_assets.begin(), _assets.end(), [obj](auto& a) { return a.get() == obj; }),
                  _assets.end());
}

std::string AssetStore::PathOf(const Object* obj) const {
    if (!obj) return "";
    if (auto* a = dynamic_cast<const Asset*>(obj)) return a->path();
    if (auto* go = dynamic_cast<const GameObject*>(obj)) return go->sourcePath();
    return "";
}

Object* AssetStore::FindInFile(const std::string& path, const std::string& id) const {
    auto it = _entries.find(path);
    if (it == _entries.end()) return nullptr;
    // ContentLoader fills ids for templates only, so an id in an asset file finds nothing.
    auto found = it->second.ids.find(id);
    return found == it->second.ids.end() ? nullptr : found->second;
}
