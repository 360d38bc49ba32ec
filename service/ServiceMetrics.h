#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/HttpStats.h"

// Counters of the running service, read by the metrics endpoint in the
// Prometheus text format. Every counter is a relaxed atomic: requests on any
// thread count without a lock.
class ServiceMetrics {
public:
    // Request kinds: the form endpoints first (in ServiceEndpoints::Endpoint
    // order), then the GET answers of the service itself.
    enum Kind {
        Countries,
        Languages,
        Dealer,
        Gallery,
        Pricelist,
        Scene,
        Texts,
        SaveAndSend,
        Picture,
        Health,
        Metrics,
        KindCount
    };

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 10> bucketBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                            0.025,  0.05,  0.1,    0.5,   2.5};

    void CountRequest(Kind kind, int64_t microseconds);
    void CountStorageFailure(Kind kind);
    void CountRefusal(int httpStatus);
    void CountSave() { _saves.fetch_add(1, std::memory_order_relaxed); }
    void CountSaveRefused() { _savesRefused.fetch_add(1, std::memory_order_relaxed); }
    void CountMailSent() { _mailsSent.fetch_add(1, std::memory_order_relaxed); }
    void CountMailRetry() { _mailRetries.fetch_add(1, std::memory_order_relaxed); }
    void CountMailFailed() { _mailsFailed.fetch_add(1, std::memory_order_relaxed); }
    void CountSceneCache(bool hit);

    int64_t Saves() const { return _saves.load(std::memory_order_relaxed); }
    int64_t MailsSent() const { return _mailsSent.load(std::memory_order_relaxed); }
    int64_t MailsFailed() const { return _mailsFailed.load(std::memory_order_relaxed); }

    // The exposition text; pendingMails < 0 when the store could not be asked,
    // healthy as the health endpoint last judged it.
    std::string Text(int64_t pendingMails, bool healthy) const;

    static const char* KindName(Kind kind);

    // Filled by the HTTP server.
    HttpStats http;

private:
    struct Latency {
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> microseconds{0};
        std::array<std::atomic<int64_t>, bucketBounds.size()> buckets{};
        std::atomic<int64_t> storageFailures{0};
    };

    // Request counters are spread over shards, one per thread (by hash), so
    // event loops do not fight over one cache line per request.
    static constexpr size_t shardCount = 16;
    struct alignas(64) Shard {
        std::array<Latency, KindCount> kinds{};
        std::atomic<int64_t> sceneHits{0};
        std::atomic<int64_t> sceneMisses{0};
    };
    static size_t ThisShard();
    int64_t Sum(int kind, std::atomic<int64_t> Latency::*member) const;
    int64_t SumBucket(int kind, size_t bucket) const;

    std::array<Shard, shardCount> _shards{};
    // 400, 404, 405, 413, 416, 431, 500, 503 and the rest.
    std::array<std::atomic<int64_t>, 9> _refusals{};
    std::atomic<int64_t> _saves{0};
    std::atomic<int64_t> _savesRefused{0};
    std::atomic<int64_t> _mailsSent{0};
    std::atomic<int64_t> _mailRetries{0};
    std::atomic<int64_t> _mailsFailed{0};
};
