#pragma once

#include <atomic>
#include <cstdint>

// What the HTTP layer holds and has given up, for the metrics: read by any
// thread, written by the event loops (relaxed atomics).
struct HttpStats {
    std::atomic<int64_t> connections{0};
    // Request bodies held in memory, and the part of them whose signature is not checked yet.
    std::atomic<int64_t> bodyBytes{0};
    std::atomic<int64_t> unsignedBodyBytes{0};
    // Read buffers of connections that are receiving a body.
    std::atomic<int64_t> connectionBytes{0};
    // Connections closed because a header, body or answer did not move in time.
    std::atomic<int64_t> timedOut{0};
    // Bodies refused because a budget was spent (all bodies, unsigned ones
    // of one address, connection memory).
    std::atomic<int64_t> bodyBudgetRefusals{0};
    std::atomic<int64_t> unsignedShareRefusals{0};
    std::atomic<int64_t> connectionMemoryRefusals{0};
};
