/*
 * Limits uses per key with token buckets that refill lazily: no timer runs, and Take works out the
 * refill from the time since the key's last call.
 */
#include "service/RateLimiter.h"

#include <algorithm>

namespace {

// Buckets are dropped once full again, so many keys cost memory only while
// they are in use.
constexpr size_t forgetAbove = 10000;

}  // namespace

// 3600 per hour gives 0.001 tokens per millisecond. A burst below 1 could never yield a whole
// token.
RateLimiter::RateLimiter(int perHour, int burst) : _perMs(perHour / 3600000.0), _burst(std::max(1, burst)) {
}

// Needs _mutex held. A full bucket equals a new one, so dropping it changes no later answer.
void RateLimiter::Forget(int64_t nowMs) {
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        if (it->second.tokens + (nowMs - it->second.lastMs) * _perMs >= _burst)
            it = _buckets.erase(it);
        else
            ++it;
    }
}

bool RateLimiter::Take(const std::string& key, int64_t nowMs) {
    if (_perMs <= 0) return true;
    std::lock_guard lock(_mutex);
    if (_buckets.size() > forgetAbove) Forget(nowMs);
    auto [it, fresh] = _buckets.try_emplace(key, Bucket{_burst, nowMs});
    Bucket& bucket = it->second;
    // A time earlier than the last one adds nothing.
    bucket.tokens = std::min(_burst, bucket.tokens + std::max<int64_t>(0, nowMs - bucket.lastMs) * _perMs);
    bucket.lastMs = nowMs;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}
