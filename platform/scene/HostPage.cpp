/*
 * Passes text between the program and the page around it. Outgoing calls go to the installed
 * bridge and are dropped when there is none. Incoming messages are matched by exact target and
 * operation names against a shared list, and the newest match runs before Deliver returns. Nothing
 * here locks that shared state.
 */
#include "platform/scene/HostPage.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/World.h"
#include "platform/system/Log.h"

namespace {
struct Registration {
    int id;
    std::string target;
    std::string operation;
    HostPage::Operation fn;
};

std::unique_ptr<IHostPageBridge>& Bridge() {
    static std::unique_ptr<IHostPageBridge> bridge;
    return bridge;
}
std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}
// Not set back by the reset hook, so an id kept from before a reset cannot remove a later
// registration.
int g_nextId = 0;

const bool g_resetHook = [] {
    World::AddResetHook([] {
        Registrations().clear();
    });
    return true;
}();
}  // namespace

void HostPage::SetBridge(std::unique_ptr<IHostPageBridge> bridge) {
    Bridge() = std::move(bridge);
}
bool HostPage::HasPage() {
    return Bridge() != nullptr;
}

void HostPage::CallFunction(const std::string& name, const std::string& argument) {
    if (Bridge()) Bridge()->CallFunction(name, argument);
}

void HostPage::RunScript(const std::string& script) {
    if (Bridge()) Bridge()->RunScript(script);
}

// The result includes its own quotes: a"b becomes "a\"b", so callers must not add more.
std::string HostPage::ScriptLiteral(const std::string& text) {
    // A JSON string is a script string; invalid UTF-8 becomes U+FFFD instead of failing.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int HostPage::RegisterOperation(const std::string& target, const std::string& operation, Operation fn) {
    Registrations().push_back({++g_nextId, target, operation, std::move(fn)});
    return g_nextId;
}

void HostPage::UnregisterOperation(int id) {
    auto& list = Registrations();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            list.erase(list.begin() + static_cast<long>(i));
            return;
        }
}

bool HostPage::Deliver(const std::string& target, const std::string& operation, const std::string& argument) {
    auto& list = Registrations();
    // Walks from the end: with ids 1 and 2 under the same names, 2 runs, and 1 takes over once 2
    // is unregistered.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].target == target && list[i].operation == operation) {
            Operation fn = list[i].fn;  // the operation may unregister itself
            fn(argument);
            return true;
        }
    Log::Warning("Host page message for unknown operation " + target + "." + operation);
    return false;
}
