#pragma once

#include "platform/system/Log.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// Repeated log lines (refusals under a flood) are written once per window
// and then counted; the count follows as one summary line when the window
// ends. Lines are keys, so they must come from a small set of texts (no
// client values in them).
class LogThrottle {
public:
    explicit LogThrottle(int64_t windowMs = 1000) : _windowMs(windowMs) {}

    void Write(Log::Level level, const std::string& line);
    // Writes the summaries of windows that ended; called now and then.
    void Flush();

private:
    struct Entry {
        Log::Level level = Log::Level::Info;
        int64_t windowStartMs = 0;
        int64_t repeated = 0;
    };

    static void Summarise(const std::string& line, const Entry& entry);

    int64_t _windowMs;
    std::mutex _mutex;
    std::unordered_map<std::string, Entry> _entries;
};
