/*
 * Keeps finished answers in memory for as long as the catalogue generation stays the same. A
 * caller takes Generation, tries Find, and on a miss builds the body and hands it to Put with that
 * number. Readers share the lock; clearing and storing hold it alone.
 */
#include "service/AnswerCache.h"

#include <chrono>

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AnswerCache::AnswerCache(std::function<int64_t()> readGeneration, int64_t checkIntervalMs)
    : _readGeneration(std::move(readGeneration)), _intervalMs(checkIntervalMs) {
}

int64_t AnswerCache::Generation() {
    if (!_readGeneration) return _generation.load();
    int64_t now = NowMs();
    int64_t last = _lastCheckMs.load();
    // A negative generation means none is known yet, so the interval is ignored.
    bool due = _generation.load() < 0 || now - last >= _intervalMs;
    // One thread checks; the others go on with the generation they know.
    if (due && _lastCheckMs.compare_exchange_strong(last, now)) SetGeneration(_readGeneration());
    return _generation.load();
}

void AnswerCache::SetGeneration(int64_t current) {
    if (current == _generation.load()) return;
    std::unique_lock lock(_mutex);
    _bodies.clear();
    _generation.store(current);
}

AnswerCache::Body AnswerCache::Find(const std::string& key) {
    std::shared_lock lock(_mutex);
    auto it = _bodies.find(key);
    return it == _bodies.end() ? nullptr : it->second;
}

AnswerCache::Body AnswerCache::Put(const std::string& key, std::string body, int64_t generation) {
    auto shared = std::make_shared<const std::string>(std::move(body));
    std::unique_lock lock(_mutex);
    // A body built under generation 4 when 5 is already current is returned but not kept; the lock
    // stops a clear slipping in between test and insert.
    if (generation == _generation.load() && generation >= 0) _bodies[key] = shared;
    return shared;
}
