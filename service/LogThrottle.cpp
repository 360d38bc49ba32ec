/*
 * Keeps an entry for each distinct line, holding the start of its window and the repeats since.
 * Write logs a line that opens a window and only counts it while that window lasts; the count
 * comes out with the first later Write of that line or with Flush. Both work on the entries under
 * the mutex and log after releasing it.
 */
#include "service/LogThrottle.h"

#include "service/DatabaseDeadline.h"

#include <vector>

void LogThrottle::Write(Log::Level level, const std::string& line) {
    const int64_t now = DatabaseDeadline::NowMs();
    Entry ended;
    {
        std::lock_guard lock(_mutex);
        auto [it, fresh] = _entries.try_emplace(line);
        Entry& entry = it->second;
        if (!fresh && now - entry.windowStartMs < _windowMs) {
            ++entry.repeated;
            return;
        }
        // A fresh entry is copied with repeated at 0, so a first occurrence brings no summary.
        ended = entry;
        entry = {level, now, 0};
    }
    if (ended.repeated > 0) Summarise(line, ended);
    Log::Write(level, line);
}

void LogThrottle::Flush() {
    const int64_t now = DatabaseDeadline::NowMs();
    std::vector<std::pair<std::string, Entry>> ended;
    {
        std::lock_guard lock(_mutex);
        for (auto it = _entries.begin(); it != _entries.end();) {
            if (now - it->second.windowStartMs < _windowMs) {
                ++it;
                continue;
            }
            if (it->second.repeated > 0) ended.emplace_back(it->first, it->second);
            it = _entries.erase(it);
        }
    }
    for (auto& [line, entry] : ended)
        Summarise(line, entry);
}

void LogThrottle::Summarise(const std::string& line, const Entry& entry) {
    Log::Write(entry.level, line + " (" + std::to_string(entry.repeated) + " more times in the last second)");
}
