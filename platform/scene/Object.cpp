/*
 * Gives objects their identity and liveness token, and keeps a name-to-type registry that TypeInfo
 * constructors fill. Lookups by name therefore see only types whose TypeInfo has been constructed.
 */
#include "platform/scene/Object.h"

#include <map>

#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
int g_nextInstanceId = 0;

// Log lines name their context object; a component's own name is empty.
const bool g_logNamesObjects = [] {
    Log::SetContextName([](const Object* o) { return o->IsAlive() ? o->name : std::string(); });
    return true;
}();

// The function-local static is built on first use, so a TypeInfo can register itself during static
// initialization regardless of file order.
std::map<std::string, const TypeInfo*>& Registry() {
    static std::map<std::string, const TypeInfo*> registry;
    return registry;
}
}  // namespace

const TypeInfo& Object::StaticType() {
    static const TypeInfo info("Object", nullptr, nullptr, false);
    return info;
}

Object::Object() : _life(LifeToken::Create()), _id(++g_nextInstanceId) {}

Object::~Object() {
    // Killing the token first makes handles read as empty; the token itself lives on until the
    // last handle releases it.
    _life->Kill();
    _life->Release();
}

void Object::Destroy(Object* obj) {
    if (obj) World::Current().Destroy(obj);
}

TypeInfo::TypeInfo(const char* name, const TypeInfo* base, Factory factory, bool isAsset)
    : _name(name), _base(base), _factory(factory), _isAsset(isAsset) {
    // Stores this address, so a TypeInfo must outlive later lookups; a second type of the same
    // name replaces the first.
    Registry()[_name] = this;
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->_base)
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const { return _factory ? _factory() : nullptr; }

const TypeInfo* TypeInfo::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : Registry()) out.push_back(info);
    return out;
}
