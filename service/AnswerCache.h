#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

// Finished answer bodies of the catalogue endpoints (countries, dealer
// records, price lists, texts...). The catalogue only changes by an import,
// which bumps a generation number in the database; the cache looks at that
// number at most once per interval and forgets everything when it moved.
class AnswerCache {
public:
    using Body = std::shared_ptr<const std::string>;

    // readGeneration asks the database for the current catalogue generation.
    AnswerCache(std::function<int64_t()> readGeneration, int64_t checkIntervalMs);
    // The generation is handed in by SetGeneration (from off the request path).
    AnswerCache() = default;

    // The generation to pass to Put; refreshes it when the interval passed.
    int64_t Generation();
    // Forgets everything when the generation moved.
    void SetGeneration(int64_t current);
    Body Find(const std::string& key);
    // Kept only when built under the generation still current.
    Body Put(const std::string& key, std::string body, int64_t generation);

private:
    std::function<int64_t()> _readGeneration;
    int64_t _intervalMs = 0;
    std::atomic<int64_t> _lastCheckMs{0};
    std::atomic<int64_t> _generation{-1};
    std::shared_mutex _mutex;
    std::unordered_map<std::string, Body> _bodies;
};
