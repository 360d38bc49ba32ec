/*
 * Answers key lookups from the one container in use. The getters go through the local Find, which
 * gives null when there is no container, no table or no such key; the bool, int, float and colour
 * getters then parse the stored text and use the fallback if that fails. The container is looked
 * up when first needed and kept in ClassInstance, while the data-loaded event is one static object
 * shared by all listeners.
 */
#include "data/text/DVar.h"

#include "data/text/DVarContainer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
Event<>& DataLoaded() {
    // A function-local static is built on first use, so code running during static initialisation
    // can reach it in any order.
    static Event<> event;
    return event;
}

// The bool exists to make the registration run at static initialisation. Without the hook,
// listeners would stay on the static event across a world reset.
const bool g_resetHook = [] {
    World::AddResetHook([] { DataLoaded().RemoveAllListeners(); });
    return true;
}();

const DVarData::Variable* Find(const std::string& key) {
    DVarContainer* c = DVar::container();
    if (!c) {
        Log::Warning("DVar: no display-text container; the fallback is used for " + key);
        return nullptr;
    }
    if (!c->hasData()) {
        Log::Warning("DVar.container.data is null");
        return nullptr;
    }
    return c->data.GetVariable(key);
}

void ParseWarning(const char* head, const char* kind, const std::string& key, const std::string& value) {
    Log::Warning(std::string(head) + key + ") but could not be parsed as " + kind + " (" + value + ")");
}
}  // namespace

Event<>& DVar::onDataLoaded() { return DataLoaded(); }

DVarContainer* DVar::container() {
    // Searches the assets only while no container is set; if none is found, the next call searches
    // again.
    if (!ClassInstance<DVarContainer>::get())
        if (World* w = World::CurrentOrNull()) {
            auto all = w->assets().FindAll<DVarContainer>();
            if (!all.empty()) ClassInstance<DVarContainer>::Set(all.front());
        }
    return ClassInstance<DVarContainer>::get();
}

void DVar::SetContainer(DVarContainer* value) {
    ClassInstance<DVarContainer>::Set(value);
}

std::string DVar::GetString(const std::string& key, const std::string& fallback) {
    const DVarData::Variable* v = Find(key);
    return v ? v->value : fallback;
}

bool DVar::GetBool(const std::string& key, bool fallback) {
    const DVarData::Variable* v = Find(key);
    if (!v) return fallback;
    // Needs no initial value, as TryGetBoolValue writes it on both outcomes.
    bool out;
    if (v->TryGetBoolValue(out)) return out;
    ParseWarning("DVARIABLE: Key found (", "bool", key, v->value);
    return fallback;
}

int32_t DVar::GetInt(const std::string& key, int32_t fallback) {
    const DVarData::Variable* v = Find(key);
    if (!v) return fallback;
    int32_t out;
    if (v->TryGetIntValue(out)) return out;
    ParseWarning("DVARIABLE: Key found (", "int", key, v->value);
    return fallback;
}

float DVar::GetFloat(const std::string& key, float fallback) {
    const DVarData::Variable* v = Find(key);
    if (!v) return fallback;
    float out;
    if (v->TryGetFloatValue(out)) return out;
    ParseWarning("DVARIABLE : Key found(", "float", key, v->value);
    return fallback;
}

Color DVar::GetColor(const std::string& key, const Color& fallback) {
    const DVarData::Variable* v = Find(key);
    if (!v) return fallback;
    Color out;
    if (v->TryGetColorValue(out)) return out;
    ParseWarning("DVARIABLE : Key found(", "color", key, v->value);
    return fallback;
}

DVar::Type DVar::GetVarType(const std::string& key) {
    const DVarData::Variable* v = Find(key);
    return v ? v->type : Type::Invalid;
}

// The result points into the container's table, which a later download replaces, so callers must
// not keep it.
const DVarData::Variable* DVar::GetVariable(const std::string& key) { return Find(key); }
