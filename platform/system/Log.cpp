#include "platform/system/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/scene/Object.h"

namespace {
struct Entry {
    int id;
    Log::Listener fn;
};
std::vector<Entry>& Listeners() {
    static std::vector<Entry> listeners;
    return listeners;
}
int g_nextId = 0;
bool g_echo = [] {
    const char* v = std::getenv("SKARVO_LOG");
    return !(v && std::strcmp(v, "quiet") == 0);
}();
}  // namespace

void Log::Info(const std::string& m, const Object* c) {
    Write(Level::Info, m, c);
}
void Log::Warning(const std::string& m, const Object* c) {
    Write(Level::Warning, m, c);
}
void Log::Error(const std::string& m, const Object* c) {
    Write(Level::Error, m, c);
}

void Log::Write(Level level, const std::string& message, const Object* context) {
    if (g_echo) {
        const char* tag = level == Level::Info ? "info" : (level == Level::Warning ? "warning" : "error");
        // A component's own name is empty; nothing is printed for it.
        if (context && context->IsAlive() && !context->name.empty())
            std::fprintf(stderr, "[%s] %s (%s)\n", tag, message.c_str(), context->name.c_str());
        else
            std::fprintf(stderr, "[%s] %s\n", tag, message.c_str());
    }
    auto listeners = Listeners();
    for (auto& e : listeners)
        e.fn(level, message, context);
}

int Log::AddListener(Listener fn) {
    Listeners().push_back({++g_nextId, std::move(fn)});
    return g_nextId;
}

void Log::RemoveListener(int id) {
    auto& l = Listeners();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].id == id) {
            l.erase(l.begin() + i);
            return;
        }
}

void Log::SetEcho(bool echo) {
    g_echo = echo;
}
