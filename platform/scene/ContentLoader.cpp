/*
 * Turns JSON content files into assets, templates and scene objects, and moves reflected fields
 * between JSON and C++. Objects load in two passes: BuildObject creates the tree, collects ids and
 * queues the components, then LoadPending fills the component fields, so a reference may point
 * forward in its file. A LoadContext carries the id table, the current location and the first
 * error through both passes; after a failure further fields are skipped and the caller discards
 * what was made. FieldIO supplies the helpers for single values and nested records.
 */
#include "platform/scene/ContentLoader.h"

#include <cxxabi.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/AssetStore.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/JsonText.h"
#include "platform/system/ReachProbe.h"

namespace {

// The result serves error messages only. __cxa_demangle allocates with malloc, hence the std::free
// deleter; if it fails, the raw name is used. Only the part after the last "::" is kept, so
// "a::b::Lamp" becomes "Lamp".
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && d ? d.get() : name;
    auto colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

// Every member BuildObject accepts. A new one must be added here too, or files that use it are
// refused.
const char* kObjectKeys[] = {"name", "id", "active", "layer", "transform", "components", "children"};
// Members the loader reads itself, so CheckUnused must not report them although no reflected field
// takes them.
const char* kComponentKeys[] = {"type", "id", "enabled"};
const char* kAssetKeys[] = {"type", "name"};

// Reads the members of one JSON object into reflected fields.
class JsonFieldLoader final : public Reflector {
public:
    JsonFieldLoader(const Json& fields, LoadContext& ctx) : _fields(fields), _ctx(ctx) {}

    // Members no field took, other than the reserved ones.
    void CheckUnused(const char* const* reserved, size_t reservedCount) {
        // After a failure OnField stops recording names, so _used is incomplete and the check
        // would mean nothing.
        if (_ctx.failed()) return;
        for (auto it = _fields.begin(); it != _fields.end(); ++it) {
            const std::string& key = it.key();
            if (_used.count(key)) continue;
            bool isReserved = false;
            for (size_t i = 0; i < reservedCount; ++i)
                isReserved |= key == reserved[i];
            if (!isReserved) {
                _ctx.Fail("unknown field '" + key + "'");
                return;
            }
        }
    }

protected:
    void OnField(const char* name, void* address, const FieldType& type) override {
        if (_ctx.failed()) return;
        auto it = _fields.find(name);
        // A field absent from the JSON keeps the value it has, which is how defaults in the class
        // survive loading.
        if (it == _fields.end()) return;
        _used.insert(name);
        _ctx.PushPath(std::string(".") + name);
        type.Load(address, *it, _ctx);
        // After a failure the path is left standing at the place of the error, since Fail has
        // already put it into the message. FieldIO::PopPath keeps the same rule.
        if (!_ctx.failed()) _ctx.PopPath();
    }

private:
    // Held by reference: the JSON and the context must outlive the loader.
    const Json& _fields;
    LoadContext& _ctx;
    std::set<std::string> _used;
};

class JsonFieldSaver final : public Reflector {
public:
    explicit JsonFieldSaver(Json& out) : _out(out) {}

protected:
    void OnField(const char* name, void* address, const FieldType& type) override {
        // No comparison with a default is made; each field the record reflects is saved.
        type.Save(address, JsonUtil::Member(_out, name));
    }

private:
    Json& _out;
};

class RecordRemapper final : public Reflector {
public:
    explicit RecordRemapper(const CloneMap& map) : _map(map) {}

protected:
    // Works on the fields in place and needs no names, as no JSON is involved.
    void OnField(const char*, void* address, const FieldType& type) override { type.Remap(address, _map); }

private:
    const CloneMap& _map;
};

// Picks `obj` or, for a game object, its first component that fits.
Object* Accept(Object* obj, FieldIO::Accepts accepts) {
    if (!obj) return nullptr;
    // The object itself is tried first, so a field that accepts game objects gets the object,
    // while a component field falls through to the first match in component order.
    if (accepts(obj)) return obj;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        for (auto& c : go->components())
            if (accepts(c.get())) return c.get();
    return nullptr;
}

// The object must not be null; ResolveReference calls this only once it has found something.
std::string Describe(const Object* obj) {
    if (auto* go = dynamic_cast<const GameObject*>(obj)) return "object '" + go->name + "'";
    return "a " + obj->GetType().name();
}

}  // namespace

// ---------------------------------------------------------------- LoadContext

void LoadContext::Fail(const std::string& message) {
    // The first error wins. Later ones tend to follow from it, and the path may have moved on by
    // then.
    if (failed()) return;
    _error = _file + ": " + (Location().empty() ? "" : Location() + ": ") + message;
}

// Joins the pieces as they were pushed and drops the leading slash: "/Lamp", ".transform" and
// ".position" give "Lamp.transform.position".
std::string LoadContext::Location() const {
    std::string s;
    for (auto& p : _path)
        s += p;
    if (!s.empty() && s[0] == '/') s.erase(0, 1);
    return s;
}

// A null result has two meanings: with `ok` true the content said null, with `ok` false the
// reference failed and the context holds the reason. Callers must therefore test `ok`, not the
// pointer. A "ref" is looked up among the ids of the same file, an "asset" goes through the store
// and may load another file on the way.
Object* LoadContext::ResolveReference(const Json& value, FieldIO::Accepts accepts, const char* typeName, bool& ok) {
    ok = true;
    if (value.is_null()) return nullptr;
    std::string want = Demangle(typeName);
    Object* found = nullptr;
    std::string what;
    if (value.is_object() && value.contains("ref") && value["ref"].is_string()) {
        std::string id = value["ref"].get<std::string>();
        what = "'" + id + "'";
        if (id.empty() || id[0] != '#') {
            Fail("reference " + what + " must start with '#'");
            ok = false;
            return nullptr;
        }
        // The table is complete only after BuildObject has gone through the file, which is why
        // component fields wait for LoadPending. In an asset file no ids are collected, so a "ref"
        // there fails.
        auto it = _ids.find(id.substr(1));
        if (it == _ids.end()) {
            Fail("dangling reference " + what + ": no object or component has that id in this file");
            ok = false;
            return nullptr;
        }
        found = it->second;
    } else if (value.is_object() && value.contains("asset") && value["asset"].is_string()) {
        std::string spec = value["asset"].get<std::string>();
        what = "asset '" + spec + "'";
        std::string path = spec, id;
        // "props/lamp.json#bulb" splits into the path "props/lamp.json" and the id "bulb". Without
        // a '#' the id stays empty and the file's root object or asset is meant.
        if (auto hash = spec.find('#'); hash != std::string::npos) {
            path = spec.substr(0, hash);
            id = spec.substr(hash + 1);
        }
        std::string err;
        // This can start a nested LoadFile with a context of its own. A file loaded that way stays
        // in the store even if the current one fails later.
        Object* loaded = _world.assets().Load(path, &err);
        if (!loaded) {
            Fail("dangling reference to " + what + ": " + err);
            ok = false;
            return nullptr;
        }
        found = id.empty() ? loaded : _world.assets().FindInFile(path, id);
        if (!found) {
            Fail("dangling reference to " + what + ": no object with id '" + id + "' in " + path);
            ok = false;
            return nullptr;
        }
    } else {
        Fail("expected a reference {\"ref\": \"#id\"} or {\"asset\": \"path\"}, got " + value.dump());
        ok = false;
        return nullptr;
    }
    Object* accepted = Accept(found, accepts);
    if (!accepted) {
        Fail("reference " + what + " names " + Describe(found) + ", not a " + want);
        ok = false;
    }
    return accepted;
}

// ---------------------------------------------------------------- FieldIO

namespace FieldIO {

Object* LoadReference(const Json& value, Accepts accepts, const char* typeName, LoadContext& ctx, bool& ok) {
    return ctx.ResolveReference(value, accepts, typeName, ok);
}

void SaveReference(const Object* target, Json& out) {
    // A destroyed target is saved as null, the same as no target.
    if (!target || !target->IsAlive()) {
        out = nullptr;
        return;
    }
    World* world = World::CurrentOrNull();
    std::string path = world ? world->assets().PathOf(target) : "";
    // PathOf knows assets and template roots only, so a component is saved as the path of its game
    // object. Loading it again picks the first component there that fits the field.
    if (path.empty())
        if (auto* c = dynamic_cast<const Component*>(target))
            path = world ? world->assets().PathOf(c->gameObject()) : "";
    if (!path.empty())
        out = Json{{"asset", path}};
    else
        out = Json{{"ref", "#" + target->name}};
}

bool LoadInt(const Json& value, int32_t& out, LoadContext& ctx) {
    // This looks at the stored JSON type, not the value, so 2.0 is refused as well as "2".
    if (!value.is_number_integer()) {
        ctx.Fail("expected an integer, got " + value.dump());
        return false;
    }
    out = value.get<int32_t>();
    return true;
}

void SaveInt(int32_t v, Json& out) {
    out = v;
}

bool ExpectArray(const Json& value, LoadContext& ctx) {
    if (value.is_array()) return true;
    ctx.Fail("expected a list, got " + value.dump());
    return false;
}

// Must be paired with PopPath around each list element, so that errors name the index, as in
// "items[3]".
void PushIndex(LoadContext& ctx, size_t index) {
    ctx.PushPath("[" + std::to_string(index) + "]");
}
void PopPath(LoadContext& ctx) {
    if (!ctx.failed()) ctx.PopPath();
}

bool LoadRecord(void* record, ReflectFn reflect, const Json& value, LoadContext& ctx) {
    if (!value.is_object()) {
        ctx.Fail("expected an object, got " + value.dump());
        return false;
    }
    JsonFieldLoader loader(value, ctx);
    reflect(record, loader);
    // Each nested record checks its own members, and none are reserved, hence the null list. A
    // misspelt name inside a record thus fails the load unless the context is told to ignore it.
    if (!ctx.ignoreUnknownMembers) loader.CheckUnused(nullptr, 0);
    return !ctx.failed();
}

void SaveRecord(void* record, ReflectFn reflect, Json& out) {
    // Made an object first, so a record without fields is saved as {} rather than null.
    out = Json::object();
    JsonFieldSaver saver(out);
    reflect(record, saver);
}

void RemapRecord(void* record, ReflectFn reflect, const CloneMap& map) {
    RecordRemapper remapper(map);
    reflect(record, remapper);
}

}  // namespace FieldIO

// ---------------------------------------------------------------- ContentLoader

bool ContentLoader::ReadJson(const std::string& path, Json& out, std::string& error) {
    std::ifstream in(_world.assets().FullPath(path), std::ios::binary);
    if (!in) {
        error = path + ": file not found";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::string refused;
    // Refused text never reaches the parser, and `out` keeps what it held.
    if (!JsonText::Admissible(text, refused)) {
        error = path + ": malformed JSON: " + refused;
        return false;
    }
    try {
        out = Json::parse(text);
        SKARVO_REACHED("ContentLoader");
    } catch (const nlohmann::json::exception& e) {  // also a number out of range, not only a syntax error
        error = path + ": malformed JSON: " + e.what();
        return false;
    }
    return true;
}

// Creates one object and, by recursion, its children. It sets name, parent, active flag, layer and
// transform at once but only queues component fields. Null means the context has failed; the
// objects made so far are then in `created`, and the caller has to pass them to Discard.
GameObject* ContentLoader::BuildObject(const Json& node, GameObject* parent, LoadContext& ctx,
                                       std::vector<Pending>& pending, std::vector<GameObject*>& created) {
    if (!node.is_object()) {
        ctx.Fail("an object must be a JSON object, got " + node.dump());
        return nullptr;
    }
    std::string name = node.value("name", std::string("GameObject"));
    ctx.PushPath("/" + name);
    // Checked before the object is created, so a misspelt member stops the load without leaving
    // anything new behind for this node.
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* k : kObjectKeys)
            known |= it.key() == k;
        if (!known) {
            ctx.Fail("unknown object member '" + it.key() + "'");
            return nullptr;
        }
    }
    GameObject* go = _world.NewObject(name, false);
    // Recorded before any later step can fail, so Discard also reaches a half-built object.
    created.push_back(go);
    if (parent) {
        // Both ends of the link are written by hand and have to agree.
        go->transform()->_parent = parent->transform();
        parent->transform()->_children.push_back(go->transform());
    }
    if (auto a = node.find("active"); a != node.end()) {
        if (!a->is_boolean()) return ctx.Fail("'active' must be true or false"), nullptr;
        // Written to the field directly; RefreshActive is called on the roots only after the whole
        // file has loaded.
        go->_activeSelf = a->get<bool>();
    }
    if (auto l = node.find("layer"); l != node.end()) {
        if (!l->is_number_integer() || l->get<int>() < 0 || l->get<int>() > 31)
            return ctx.Fail("'layer' must be an integer 0..31"), nullptr;
        go->layer = l->get<int>();
    }
    if (auto t = node.find("transform"); t != node.end()) {
        // A temporary record lets the transform use the same field loading and unknown-member
        // check as other records. The real transform is written only when all of it has loaded,
        // and a node that gives just a position keeps the scale 1, 1, 1.
        struct TransformRecord {
            Vector3 position;
            Quaternion rotation;
            Vector3 scale{1, 1, 1};
            void Reflect(Reflector& r) {
                r.Field("position", position);
                r.Field("rotation", rotation);
                r.Field("scale", scale);
            }
        } rec;
        ctx.PushPath(".transform");
        if (!FieldIO::LoadRecord(
                &rec,
                [](void* p, Reflector& r) {
                    static_cast<TransformRecord*>(p)->Reflect(r);
                },
                *t, ctx))
            return nullptr;
        ctx.PopPath();
        Transform* tr = go->transform();
        tr->_localPosition = rec.position;
        tr->_localRotation = rec.rotation;
        tr->_localScale = rec.scale;
    }
    if (auto id = node.find("id"); id != node.end()) {
        // emplace reports false when the id is taken, so one test catches duplicates too. Objects
        // and components share this table, so an object and a component in one file cannot have
        // the same id.
        if (!id->is_string() || !ctx._ids.emplace(id->get<std::string>(), go).second)
            return ctx.Fail("duplicate or invalid id " + id->dump()), nullptr;
    }
    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) return ctx.Fail("'components' must be a list"), nullptr;
        for (const Json& cj : *comps) {
            std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
            const TypeInfo* info = TypeInfo::Find(type);
            if (!info || !info->IsSubclassOf(Component::StaticType()) || info->isAbstract()) {
                ctx.Fail(type.empty() ? "a component without a \"type\"" : "unknown component type '" + type + "'");
                return nullptr;
            }
            // The object already has its transform, so a listed "Transform" is turned into the
            // error below instead of being added.
            Component* c = type == "Transform" ? nullptr : go->AddComponent(*info);
            if (!c) return ctx.Fail("a transform is given by the object's \"transform\" member"), nullptr;
            if (auto en = cj.find("enabled"); en != cj.end()) {
                if (!en->is_boolean()) return ctx.Fail("'enabled' must be true or false"), nullptr;
                // Bypasses SetEnabled, so no hook can run and no start is queued while the tree is
                // half built.
                c->_enabled = en->get<bool>();
            }
            // A number is the component's own "id" field (a snap point's stable id), not a file-local id.
            if (auto id = cj.find("id"); id != cj.end() && !id->is_number_integer()) {
                if (!id->is_string() || !ctx._ids.emplace(id->get<std::string>(), c).second)
                    return ctx.Fail("duplicate or invalid id " + id->dump()), nullptr;
            }
            // The path is copied because the context has moved on when the fields load. A
            // component of Lamp inside Room is then reported as "Room/Lamp Light.range" for a type
            // Light and a field range.
            auto path = ctx._path;
            path.push_back(" " + type);
            // Keeps a pointer into the parsed document, so the document must stay alive and
            // unchanged until LoadPending is done. Both callers hold it in a local.
            pending.push_back({c, &cj, path});
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        if (!kids->is_array()) return ctx.Fail("'children' must be a list"), nullptr;
        for (const Json& kid : *kids)
            if (!BuildObject(kid, go, ctx, pending, created)) return nullptr;
    }
    // Reached only on success; the early returns leave the path as it is, as the context is
    // finished by then.
    ctx.PopPath();
    return go;
}

bool ContentLoader::LoadPending(std::vector<Pending>& pending, LoadContext& ctx) {
    for (auto& p : pending) {
        // Brings back the location saved by BuildObject, so an error names the right component.
        ctx._path = p.path;
        JsonFieldLoader loader(*p.fields, ctx);
        p.target->Reflect(loader);
        // "id" is reserved here, so a numeric id passes even if the component reflects no field of
        // that name.
        loader.CheckUnused(kComponentKeys, std::size(kComponentKeys));
        if (ctx.failed()) return false;
    }
    ctx._path.clear();
    return true;
}

void ContentLoader::Discard(std::vector<GameObject*>& created) {
    // Never placed in the scene, so no hooks run.
    for (GameObject* go : created) {
        // Everything is marked first and swept once below. The sweep removes whatever in the
        // world's list is no longer alive, not just the objects marked here.
        for (auto& c : go->_components)
            c->MarkDestroyed();
        go->MarkDestroyed();
    }
    auto& objects = _world._objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](auto& o) {
                                     return !o->IsAlive();
                                 }),
                  objects.end());
    // The pointers may dangle after the sweep and must not be used again.
    created.clear();
}

bool ContentLoader::LoadObjects(const std::string& path, std::vector<GameObject*>& roots, std::string& error) {
    Json doc;
    if (!ReadJson(path, doc, error)) return false;
    LoadContext ctx(_world, path);
    std::vector<Pending> pending;
    std::vector<GameObject*> created;
    // Cleared only once the file has been read and parsed: a read error leaves the caller's list
    // as it was, a later failure leaves it empty.
    roots.clear();
    const Json* list = JsonUtil::Find(doc, "objects");
    // A file holds either a list of roots under "objects" or a single root. If "objects" is not a
    // list, the next branch takes the file and BuildObject rejects "objects" as an unknown member,
    // unless there is also a "type".
    if (list && list->is_array()) {
        for (const Json& node : *list) {
            GameObject* go = BuildObject(node, nullptr, ctx, pending, created);
            if (!go) break;
            roots.push_back(go);
        }
    } else if (doc.is_object() && !doc.contains("type")) {
        if (GameObject* go = BuildObject(doc, nullptr, ctx, pending, created)) roots.push_back(go);
    } else {
        ctx.Fail("not a scene or object file");
    }
    // Runs after the last root is built, so a component under the first root can refer to an id
    // under the last.
    if (!ctx.failed()) LoadPending(pending, ctx);
    if (ctx.failed()) {
        error = ctx.error();
        Discard(created);
        roots.clear();
        return false;
    }
    for (GameObject* root : roots)
        root->RefreshActive(true);
    return true;
}

Object* ContentLoader::LoadFile(const std::string& path, std::string& error) {
    Json doc;
    if (!ReadJson(path, doc, error)) return nullptr;
    AssetStore& store = _world.assets();
    LoadContext ctx(_world, path);
    if (!doc.is_object()) {
        error = path + ": expected a JSON object";
        return nullptr;
    }
    if (doc.contains("objects")) {
        error = path + ": is a scene, not an asset or template";
        return nullptr;
    }

    // A "type" member makes the file an asset; without one the whole document is read as a
    // template's root object.
    if (doc.contains("type")) {
        std::string type = doc["type"].is_string() ? doc["type"].get<std::string>() : "";
        const TypeInfo* info = TypeInfo::Find(type);
        if (!info || !info->isAsset() || info->isAbstract()) {
            error = path + ": unknown asset type '" + type + "'";
            return nullptr;
        }
        // `made` owns the asset until Adopt takes it over, so the failure return below destroys
        // it.
        std::unique_ptr<Object> made = info->Create();
        auto* asset = static_cast<Asset*>(made.get());
        // For "mats/oak.json" the stem is "oak.json" and the default name "oak". Without a slash
        // find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is used.
        std::string stem = path.substr(path.find_last_of('/') + 1);
        asset->name = doc.value("name", stem.substr(0, stem.find_last_of('.')));
        asset->_path = path;
        // Registered before its fields load, so references back to it resolve.
        store._entries[path].object = asset;
        JsonFieldLoader loader(doc, ctx);
        asset->Reflect(loader);
        loader.CheckUnused(kAssetKeys, std::size(kAssetKeys));
        if (ctx.failed()) {
            // The entry has to go before `made` destroys the asset, or the store would keep a
            // dangling pointer.
            store.Forget(path);
            error = ctx.error();
            return nullptr;
        }
        // Ownership moves to the store before OnLoaded runs, so the hook already finds the asset
        // there.
        store.Adopt(std::unique_ptr<Asset>(static_cast<Asset*>(made.release())));
        asset->OnLoaded();
        return asset;
    }

    std::vector<Pending> pending;
    std::vector<GameObject*> created;
    GameObject* root = BuildObject(doc, nullptr, ctx, pending, created);
    if (root) {
        root->_sourcePath = path;
        AssetStore::Entry& e = store._entries[path];
        e.object = root;
        // The ids are stored before the fields load, so a file that refers back to this one with
        // "path#id" can resolve it.
        e.ids = ctx._ids;
        LoadPending(pending, ctx);
    }
    if (ctx.failed()) {
        // Also reached when the build itself failed and made no entry; erasing an absent path does
        // nothing.
        store.Forget(path);
        error = ctx.error();
        Discard(created);
        return nullptr;
    }
    root->RefreshActive(true);
    // Added last, so templates() lists finished loads. A template loaded through one of this one's
    // references comes before it.
    store._templates.push_back(root);
    return root;
}

bool ContentLoader::ApplyFields(World& world, Object& target, const Json& fields, std::string& error,
                                bool allowUnknown) {
    // The target's name stands where messages otherwise show the file.
    LoadContext ctx(world, target.name);
    if (!fields.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    JsonFieldLoader loader(fields, ctx);
    // Fields read before a failure keep their new values; nothing is rolled back.
    target.Reflect(loader);
    if (!allowUnknown) loader.CheckUnused(nullptr, 0);
    error = ctx.error();
    return !ctx.failed();
}
