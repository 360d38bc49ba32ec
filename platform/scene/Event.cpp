/*
 * Resolves, stores and fires the calls that content attaches to an event. Loading turns each JSON
 * entry into a target pointer plus a method entry found by name, so firing does no lookup and runs
 * what loading stored. Method lists come from an object's Reflect and are cached by dynamic type
 * for the whole process. After a tree is cloned, remapping moves the targets to the copies.
 */
#include "platform/scene/Event.h"

#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/scene/ContentLoader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace {

class MethodCollector final : public Reflector {
public:
    std::vector<MethodInfo> methods;

protected:
    void OnField(const char*, void*, const FieldType&) override {}
    bool WantsMethods() const override { return true; }
    void OnMethod(const MethodInfo& m) override { methods.push_back(m); }
};

// The first object of a type fixes the list for later ones, so Reflect must list the same methods
// for every instance. Entries are never erased, and unordered_map keeps references valid when it
// grows, so the pointers FindMethod hands out stay usable.
const std::vector<MethodInfo>& MethodsOf(Object* obj) {
    static std::unordered_map<std::type_index, std::vector<MethodInfo>> cache;
    auto key = std::type_index(typeid(*obj));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    MethodCollector collector;
    obj->Reflect(collector);
    return cache.emplace(key, std::move(collector.methods)).first->second;
}

const MethodInfo* FindOn(Object* obj, const std::string& method, const std::string& typeName) {
    if (!typeName.empty()) {
        bool matches = false;
        // The base chain is walked, so the prefix may name a base class as well as the object's
        // own type.
        for (const TypeInfo* t = &obj->GetType(); t; t = t->base()) matches |= t->name() == typeName;
        if (!matches) return nullptr;
    }
    for (const MethodInfo& m : MethodsOf(obj))
        if (m.name == method) return &m;
    return nullptr;
}

bool AcceptAny(const Object* o) { return o != nullptr; }

}  // namespace

const MethodInfo* EventBase::FindMethod(Object*& target, const std::string& name) {
    if (!target) return nullptr;
    std::string typeName, method = name;
    // The split is at the last dot: "A.B.Run" gives type "A.B" and method "Run".
    if (auto dot = name.rfind('.'); dot != std::string::npos) {
        typeName = name.substr(0, dot);
        method = name.substr(dot + 1);
    }
    if (const MethodInfo* m = FindOn(target, method, typeName)) return m;
    if (auto* go = dynamic_cast<GameObject*>(target))
        for (auto& c : go->components())
            if (const MethodInfo* m = FindOn(c.get(), method, typeName)) {
                // The method has to run on the component that listed it, so the caller's pointer
                // moves from the game object to that component. When nothing matches, the pointer
                // is left as it was.
                target = c.get();
                return m;
            }
    return nullptr;
}

bool EventBase::LoadCalls(const Json& value, LoadContext& ctx) {
    if (!value.is_array()) {
        ctx.Fail("an event is a list of calls {\"target\": ..., \"method\": ...}");
        return false;
    }
    // Calls gather in a local list and replace the old ones only at the end, so a bad entry leaves
    // the event unchanged.
    std::vector<PersistentCall> calls;
    for (size_t i = 0; i < value.size(); ++i) {
        const Json& c = value[i];
        ctx.PushPath("[" + std::to_string(i) + "]");
        if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string()) {
            ctx.Fail("a call needs a \"target\" and a \"method\"");
            return false;
        }
        bool ok = true;
        Object* target = ctx.ResolveReference(c["target"], &AcceptAny, "Object", ok);
        if (!ok) return false;
        PersistentCall call;
        call.method = c["method"].get<std::string>();
        const MethodInfo* m = EventBase::FindMethod(target, call.method);
        if (!m) {
            ctx.Fail("unknown method '" + call.method + "' on " + (target ? target->name : std::string("nothing")));
            return false;
        }
        call.target = target;
        call.resolved = *m;
        call.useEventArg = c.value("eventArg", false);
        if (auto a = c.find("arg"); a != c.end()) {
            using K = CallArg::Kind;
            // A whole number such as 3 also fits a Float method, but 3.0 does not fit an Int one.
            // A method of any other kind accepts no "arg".
            bool typeOk = (m->argKind == K::Bool && a->is_boolean()) ||
                          (m->argKind == K::Int && a->is_number_integer()) ||
                          (m->argKind == K::Float && a->is_number()) || (m->argKind == K::String && a->is_string());
            if (!typeOk) {
                ctx.Fail("argument " + a->dump() + " does not fit method '" + call.method + "'");
                return false;
            }
            call.arg.kind = m->argKind;
            if (m->argKind == K::Bool) call.arg.b = a->get<bool>();
            if (m->argKind == K::Int) call.arg.i = a->get<int32_t>();
            if (m->argKind == K::Float) call.arg.f = a->get<float>();
            if (m->argKind == K::String) call.arg.s = a->get<std::string>();
        }
        calls.push_back(std::move(call));
        ctx.PopPath();
    }
    persistentCalls = std::move(calls);
    return true;
}

void EventBase::SaveCalls(Json& out) const {
    out = Json::array();
    for (const PersistentCall& c : persistentCalls) {
        Json call = Json::object();
        FieldIO::SaveReference(c.target.get(), call["target"]);
        call["method"] = c.method;
        if (c.useEventArg) call["eventArg"] = true;
        switch (c.arg.kind) {
            case CallArg::Kind::Bool: call["arg"] = c.arg.b; break;
            case CallArg::Kind::Int: call["arg"] = c.arg.i; break;
            case CallArg::Kind::Float: call["arg"] = c.arg.f; break;
            case CallArg::Kind::String: call["arg"] = c.arg.s; break;
            default: break;
        }
        out.push_back(std::move(call));
    }
}

void EventBase::RemapCalls(const CloneMap& map) {
    // Targets without a copy in the map keep pointing at the original object.
    for (PersistentCall& c : persistentCalls)
        if (Object* copy = map.Find(c.target.get())) c.target = copy;
}

void EventBase::InvokePersistent(const CallArg* eventArg) const {
    auto calls = persistentCalls;  // a call may change the event
    for (const PersistentCall& c : calls) {
        Object* target = c.target.get();
        // An empty target or unresolved method skips this call only; the rest still run. Without
        // an event argument, the fixed one is passed even if useEventArg is set.
        if (!target || !c.resolved.invoke) continue;
        c.resolved.invoke(target, c.useEventArg && eventArg ? *eventArg : c.arg);
    }
}
