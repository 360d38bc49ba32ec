/*
 * Keeps shared answer bodies within a byte budget, reading under a shared lock and changing under
 * an exclusive one. Put adds new ids to the back of _order and, when over budget, takes ids from
 * its front until the entries fit. _entries, _order and _bytes must change together, since each
 * entry has one id in _order and its cost in _bytes.
 */
#include "service/SceneCache.h"

#include <mutex>
#include <tuple>

SceneCache::SceneCache(size_t maxBytes) : _maxBytes(maxBytes) {
}

size_t SceneCache::Cost(const std::string& id, const std::string& body) {
    // Map node, deque slot and the two strings' headers.
    return id.size() * 2 + body.size() + 160;
}

SceneCache::Body SceneCache::Find(const std::string& id, int64_t generation) {
    // A shared lock is enough although the flag is written, because the flag is atomic.
    std::shared_lock lock(_mutex);
    if (generation != _generation) return nullptr;
    auto it = _entries.find(id);
    if (it == _entries.end()) return nullptr;
    // Only the first read since the hand passed writes the flag.
    if (!it->second.used.load(std::memory_order_relaxed)) it->second.used.store(true, std::memory_order_relaxed);
    return it->second.body;
}

void SceneCache::Put(const std::string& id, Body body, int64_t generation) {
    if (!body || _maxBytes == 0) return;
    const size_t cost = Cost(id, *body);
    if (cost > _maxBytes / 4) return;
    std::unique_lock lock(_mutex);
    // An answer built before an import must not enter the newer generation.
    if (generation < _generation) return;
    if (generation > _generation) {
        _entries.clear();
        _order.clear();
        _bytes = 0;
        _generation = generation;
    }
    auto [it, added] =
        _entries.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(std::move(body)));
    // A second Put of the same id keeps the first body and must not count its cost again.
    if (!added) return;
    _order.push_back(id);
    _bytes += cost;
    while (_bytes > _maxBytes && !_order.empty()) {
        std::string victim = std::move(_order.front());
        _order.pop_front();
        auto found = _entries.find(victim);
        if (found == _entries.end()) continue;
        if (found->second.used.load(std::memory_order_relaxed) && victim != id) {
            // Clearing the flag ends the loop: an id that comes round again is evicted.
            found->second.used.store(false, std::memory_order_relaxed);
            _order.push_back(std::move(victim));
            continue;
        }
        _bytes -= Cost(victim, *found->second.body);
        _entries.erase(found);
    }
}

size_t SceneCache::Bytes() {
    std::shared_lock lock(_mutex);
    return _bytes;
}

size_t SceneCache::Count() {
    std::shared_lock lock(_mutex);
    return _entries.size();
}
