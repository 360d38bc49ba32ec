/*
 * Writes log messages to stderr and passes them on to registered listeners. Info, Warning, Error
 * and the repeat handling all end in Write, which echoes first and then calls the listeners.
 * Repeating holds back a message equal to the one before it, and EndRepeats reports how often it
 * came. Listeners and the repeat record have a mutex each, while the echo settings are atomics
 * read without a lock.
 */
#include "platform/system/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/system/TimeText.h"

namespace {
struct Entry {
    int id;
    Log::Listener fn;
};
struct State {
    std::mutex mutex;
    std::vector<Entry> listeners;
    int nextId = 0;
};
// The run of equal messages now open; a count of 0 means there is none, whatever the other fields
// hold.
struct Repeats {
    std::mutex mutex;
    Log::Level level = Log::Level::Info;
    std::string message;
    const Object* context = nullptr;
    size_t count = 0;
};
Repeats& TheRepeats() {
    static Repeats repeats;
    return repeats;
}
State& TheState() {
    static State state;
    return state;
}
// Read from the environment once, during static initialisation; SetEcho overrides it later.
std::atomic<bool> g_echo{[] {
    const char* v = std::getenv("SKARVO_LOG");
    return !(v && std::strcmp(v, "quiet") == 0);
}()};
std::atomic<bool> g_quiet{false};
std::atomic<bool> g_timestamps{false};
std::atomic<Log::ContextName> g_contextName{nullptr};

const char* Tag(Log::Level level) {
    return level == Log::Level::Info ? "info" : (level == Log::Level::Warning ? "warning" : "error");
}

void Echo(Log::Level level, const std::string& message, const Object* context) {
    std::string line;
    if (g_timestamps)
        line = TimeText::IsoUtcNow() + " " + Tag(level) + ": " + Log::EscapeControls(message);
    else
        line = std::string("[") + Tag(level) + "] " + Log::EscapeControls(message);
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    if (Log::ContextName name = g_contextName.load(); name && context) {
        std::string n = name(context);
        if (!n.empty()) line += " (" + n + ")";
    }
    line += '\n';
    // One write per line keeps lines of concurrent threads whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}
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
    // Both switches affect the echo alone: listeners still receive every message, Info included.
    if (g_echo && !(g_quiet && level == Level::Info)) Echo(level, message, context);
    std::vector<Entry> listeners;
    {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.listeners.empty()) return;
        listeners = s.listeners;  // a listener may add or remove listeners
    }
    // Called with the mutex released, so a listener can log or change the list without deadlock.
    // One removed during this pass may still be called from the copy.
    for (auto& e : listeners)
        e.fn(level, message, context);
}

void Log::Repeating(Level level, const std::string& message, const Object* context) {
    {
        Repeats& r = TheRepeats();
        std::lock_guard<std::mutex> lock(r.mutex);
        // Level, text and context must all match. Messages sent straight to Write neither count
        // nor end the run.
        if (r.count > 0 && r.level == level && r.message == message && r.context == context) {
            ++r.count;
            return;
        }
    }
    // The lock above is released by now, as it must be: EndRepeats takes the same non-recursive
    // mutex.
    EndRepeats();
    {
        Repeats& r = TheRepeats();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.level = level;
        r.message = message;
        r.context = context;
        r.count = 1;
    }
    Write(level, message, context);
}

void Log::EndRepeats() {
    Level level;
    std::string message;
    const Object* context;
    size_t count;
    {
        Repeats& r = TheRepeats();
        std::lock_guard<std::mutex> lock(r.mutex);
        count = r.count;
        level = r.level;
        message = std::move(r.message);
        context = r.context;
        // A moved-from string has unspecified content, so it is cleared explicitly.
        r.message.clear();
        r.count = 0;
    }
    // The first occurrence was written when the run began, so a count of 1 adds nothing; five
    // equal messages give the first line plus "(5 times in all)".
    if (count > 1) Write(level, message + " (" + std::to_string(count) + " times in all)", context);
}

std::string Log::EscapeControls(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    // Taken as unsigned so that UTF-8 bytes from 0x80 up count as printable and pass unchanged.
    // Byte 0x1B becomes the four characters \x1b.
    for (unsigned char c : message) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += '\t';
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int Log::AddListener(Listener fn) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids count up from 1 and are not reused after a removal.
    s.listeners.push_back({++s.nextId, std::move(fn)});
    return s.nextId;
}

// An unknown id leaves the list unchanged.
void Log::RemoveListener(int id) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto& l = s.listeners;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].id == id) {
            l.erase(l.begin() + i);
            return;
        }
}

void Log::SetEcho(bool echo) {
    g_echo = echo;
}

void Log::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

void Log::SetTimestamps(bool on) {
    g_timestamps = on;
}

void Log::SetContextName(ContextName fn) {
    g_contextName = fn;
}
