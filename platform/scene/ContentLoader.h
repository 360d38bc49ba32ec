#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/scene/FieldType.h"
#include "platform/scene/Json.h"

class World;
class GameObject;
class Component;

// The state of loading one content file: where in the file we are (for error
// messages), its ids, and the first error.
class LoadContext {
public:
    LoadContext(World& world, std::string file) : _world(world), _file(std::move(file)) {}

    // Records read from outside answers (web service) may carry members they
    // do not list; those are skipped instead of failing the load.
    bool ignoreUnknownMembers = false;

    void Fail(const std::string& message);
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    void PushPath(const std::string& part) { _path.push_back(part); }
    void PopPath() { _path.pop_back(); }
    std::string Location() const;

    Object* ResolveReference(const Json& value, FieldIO::Accepts accepts, const char* typeName, bool& ok);
    World& world() { return _world; }

private:
    friend class ContentLoader;
    World& _world;
    std::string _file;
    std::vector<std::string> _path;
    std::string _error;
    std::map<std::string, Object*> _ids;
};

// Loads content files: object trees (templates and scenes) and assets, with
// component fields by the names their Reflect lists. A file that fails leaves
// nothing behind.
class ContentLoader {
public:
    explicit ContentLoader(World& world) : _world(world) {}

    // The root objects of a scene file ({"objects": [...]}) or of a single
    // object tree, created outside the scene; the caller places them.
    bool LoadObjects(const std::string& path, std::vector<GameObject*>& roots, std::string& error);
    // An asset or template file, registered in the world's asset store.
    Object* LoadFile(const std::string& path, std::string& error);
    // Applies the members of a JSON object to an object's reflected fields.
    // Unknown members are an error unless `allowUnknown`.
    static bool ApplyFields(World& world, Object& target, const Json& fields, std::string& error,
                            bool allowUnknown = false);

private:
    struct Pending {
        Object* target;
        const Json* fields;
        std::vector<std::string> path;
    };
    bool ReadJson(const std::string& path, Json& out, std::string& error);
    GameObject* BuildObject(const Json& node, GameObject* parent, LoadContext& ctx, std::vector<Pending>& pending,
                            std::vector<GameObject*>& created);
    bool LoadPending(std::vector<Pending>& pending, LoadContext& ctx);
    void Discard(std::vector<GameObject*>& created);

    World& _world;
};
