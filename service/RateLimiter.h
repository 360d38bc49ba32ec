#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket per key (a client address, a recipient): `perHour` uses
// refill evenly over an hour, up to a burst of `burst`. Zero disables it.
class RateLimiter {
public:
    RateLimiter(int perHour, int burst);

    // Takes one use for key at nowMs; false when the key has none left.
    bool Take(const std::string& key, int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        int64_t lastMs;
    };

    void Forget(int64_t nowMs);

    double _perMs;
    double _burst;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};
