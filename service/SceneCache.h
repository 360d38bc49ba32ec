#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

// Finished getScene answers by scene id, bounded by bytes. A saved scene
// never changes under its id; a catalogue scene changes only through an
// import, which moves the catalogue generation, and everything kept under an
// older generation is dropped. Eviction is second-chance: an answer read
// since the hand last passed it stays for another round.
class SceneCache {
public:
    using Body = std::shared_ptr<const std::string>;

    explicit SceneCache(size_t maxBytes);

    Body Find(const std::string& id, int64_t generation);
    // Kept when built under the newest generation seen and small enough
    // (at most a quarter of the budget).
    void Put(const std::string& id, Body body, int64_t generation);
    size_t Bytes();
    size_t Count();

private:
    struct Entry {
        explicit Entry(Body b) : body(std::move(b)) {}
        Body body;
        std::atomic<bool> used{false};
    };

    static size_t Cost(const std::string& id, const std::string& body);

    const size_t _maxBytes;
    std::shared_mutex _mutex;
    std::unordered_map<std::string, Entry> _entries;
    // The clock: ids in the order the hand visits them.
    std::deque<std::string> _order;
    size_t _bytes = 0;
    int64_t _generation = -1;
};
