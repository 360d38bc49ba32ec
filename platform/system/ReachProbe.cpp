/*
 * Keeps a hit count per reader name in one process-wide map, with a mutex so that hits from
 * several threads are all counted.
 */
#include "platform/system/ReachProbe.h"

#include <map>
#include <mutex>

namespace {
struct Counts {
    std::mutex mutex;
    std::map<std::string, size_t, std::less<>> hits;
};
Counts& TheCounts() {
    static Counts counts;
    return counts;
}
}  // namespace

void ReachProbe::Hit(const char* reader) {
    Counts& c = TheCounts();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.hits[reader];
}

size_t ReachProbe::Count(const std::string& reader) {
    Counts& c = TheCounts();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.hits.find(reader);
    // A name without hits gives 0 and adds no entry.
    return it == c.hits.end() ? 0 : it->second;
}
