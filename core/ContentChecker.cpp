/*
 * Walks the content root for JSON files, then loads each one and gathers the problems as text
 * lines instead of stopping at the first. Scene files go through ContentLoader, and the roots they
 * produce are destroyed at once; other files go through the asset store. A loaded object that is a
 * product template must also carry a draggable.
 */
#include "core/ContentChecker.h"

#include <algorithm>
#include <filesystem>

#include "core/Draggable.h"
#include "core/Product.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentLoader.h"
#include "platform/scene/World.h"

namespace fs = std::filesystem;

namespace StandardConfigurator {

std::vector<std::string> ContentChecker::Check(const std::vector<std::string>& skip) {
    std::vector<std::string> problems;
    AssetStore& store = _world.assets();
    fs::path root(store.root());
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).generic_string();
        // The whole relative path must match: "catalogue" skips that folder directly under the
        // root, but not "models/catalogue".
        if (it->is_directory() && std::find(skip.begin(), skip.end(), rel) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(rel);
    }
    if (ec) problems.push_back(store.root() + ": " + ec.message());
    // Directory iteration has no guaranteed order, so sorting keeps the report in the same order
    // from run to run.
    std::sort(files.begin(), files.end());

    for (const std::string& file : files) {
        // Counted before loading, so files that fail are included.
        ++_files;
        std::string error;
        if (store.IsSceneFile(file)) {
            // Scenes are loaded without placing them, then thrown away.
            std::vector<GameObject*> roots;
            if (ContentLoader(_world).LoadObjects(file, roots, error))
                for (GameObject* r : roots) _world.DestroyImmediate(r);
            else
                problems.push_back(error);
            continue;
        }
        Object* obj = store.Load(file, &error);
        if (!obj) {
            problems.push_back(error);
            continue;
        }
        if (auto* go = dynamic_cast<GameObject*>(obj))
            if (go->GetComponent<Product>() && !go->GetComponent<Draggable>())
                problems.push_back(file + ": the product template has no draggable");
    }
    return problems;
}

}  // namespace StandardConfigurator
