#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Asset.h"
#include "platform/scene/GameObject.h"

class World;

// The resource store: assets and templates by content path, loaded once and
// kept for the whole run. Paths are relative to the content root and use '/'.
class AssetStore {
public:
    AssetStore(World& world, std::string contentRoot);
    ~AssetStore();

    const std::string& root() const { return _root; }
    void SetRoot(std::string root) { _root = std::move(root); }
    std::string FullPath(const std::string& path) const;

    // The asset, or the root object of a template, at `path`; nullptr (with
    // the reason in `error`) when the file is missing or fails to load.
    Object* Load(const std::string& path, std::string* error = nullptr);
    GameObject* LoadTemplate(const std::string& path, std::string* error = nullptr) {
        return dynamic_cast<GameObject*>(Load(path, error));
    }
    template <class T>
    T* LoadAs(const std::string& path, std::string* error = nullptr) {
        Object* obj = Load(path, error);
        if (auto* t = dynamic_cast<T*>(obj)) return t;
        if (auto* go = dynamic_cast<GameObject*>(obj)) return go->GetComponent<T>();
        return nullptr;
    }
    // Loads every asset and template file under `folder` ("" for all content;
    // scene files are skipped). Returns the paths that failed, with reasons.
    std::vector<std::string> LoadFolder(const std::string& folder = "");

    // Loaded assets of type T, in load order.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (auto& a : _assets)
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }
    // Loads the folder, then returns every asset of type T in it.
    template <class T>
    std::vector<T*> LoadAll(const std::string& folder = "") {
        LoadFolder(folder);
        std::vector<T*> out;
        for (auto& a : _assets)
            if (auto* t = dynamic_cast<T*>(a.get()))
                if (folder.empty() || a->path().rfind(folder, 0) == 0) out.push_back(t);
        return out;
    }
    // Loaded template roots, in load order.
    const std::vector<GameObject*>& templates() const { return _templates; }

    // A run-time asset that lives as long as the store.
    template <class T>
    T* Create(const std::string& name = "") {
        auto owned = std::make_unique<T>();
        T* ptr = owned.get();
        ptr->name = name;
        _assets.push_back(std::move(owned));
        ptr->OnLoaded();
        return ptr;
    }
    void Unload(Object* obj);
    // Whether the file holds a scene ({"objects": [...]}) rather than an asset or template.
    bool IsSceneFile(const std::string& path) const;

    // The content path of a loaded asset or template root ("" if none).
    std::string PathOf(const Object* obj) const;
    // An object with `id` inside the loaded file `path`, or nullptr.
    Object* FindInFile(const std::string& path, const std::string& id) const;

private:
    friend class ContentLoader;
    struct Entry {
        Object* object = nullptr;
        std::map<std::string, Object*> ids;
        bool loading = false;
    };
    void Adopt(std::unique_ptr<Asset> asset);
    void Forget(const std::string& path);

    World& _world;
    std::string _root;
    std::map<std::string, Entry> _entries;
    std::vector<std::unique_ptr<Asset>> _assets;
    std::vector<GameObject*> _templates;
};
