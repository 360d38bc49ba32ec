/*
 * Counts what the running service does and writes the totals as Prometheus text. Threads add to
 * atomics through the Count methods: latency, storage failures and scene cache results go to the
 * calling thread's shard, while refusals, saves and mails are kept unsharded. Text adds the shards
 * together when metrics are asked for. Nothing is locked and the loads are relaxed, so one text
 * can mix values from slightly different moments.
 */
#include "service/ServiceMetrics.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// A code's position here is its slot in _refusals, and the slot after the last code collects other
// statuses. Adding a code means enlarging _refusals in the header as well, or the last slot would
// lie outside the array.
constexpr std::array<int, 8> refusalCodes = {400, 404, 405, 413, 416, 431, 500, 503};

// %g drops trailing zeros, so the bound 0.0005 becomes the label 0.0005, where std::to_string
// would give 0.000500. It keeps six significant digits, and its longest output fits the 32 bytes.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Must run once per metric name, before that name's samples. The help text goes out unescaped, so
// it must not hold a line break or a backslash.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void Sample(std::string& out, const std::string& name, const std::string& labels, int64_t value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += " " + std::to_string(value) + "\n";
}

}  // namespace

// The names stand in Kind order and become label values, so a new kind needs its name at the same
// position. KindCount is no valid argument: it would read past the array.
const char* ServiceMetrics::KindName(Kind kind) {
    static const char* names[KindCount] = {"getCountries", "getLanguages", "getDealer", "getSceneGallery",
                                           "getPricelist", "getScene",     "texts",     "SaveAndSandScene",
                                           "picture",      "health",       "metrics"};
    return names[kind];
}

// The thread id is hashed once per thread. Two threads may land on the same shard, which costs
// speed but no counts, since the counters are atomic.
size_t ServiceMetrics::ThisShard() {
    thread_local const size_t shard = std::hash<std::thread::id>()(std::this_thread::get_id()) % shardCount;
    return shard;
}

int64_t ServiceMetrics::Sum(int kind, std::atomic<int64_t> Latency::*member) const {
    int64_t sum = 0;
    for (auto& shard : _shards)
        sum += (shard.kinds[kind].*member).load(std::memory_order_relaxed);
    return sum;
}

int64_t ServiceMetrics::SumBucket(int kind, size_t bucket) const {
    int64_t sum = 0;
    for (auto& shard : _shards)
        sum += shard.kinds[kind].buckets[bucket].load(std::memory_order_relaxed);
    return sum;
}

// A request enters at most one bucket, the first whose bound is not below its time: 700
// microseconds are 0.0007 s, over 0.0005 but within 0.001, so bucket 1. Above 2.5 s no bucket is
// touched and the request shows up only in count.
void ServiceMetrics::CountRequest(Kind kind, int64_t microseconds) {
    auto& k = _shards[ThisShard()].kinds[kind];
    k.count.fetch_add(1, std::memory_order_relaxed);
    k.microseconds.fetch_add(microseconds, std::memory_order_relaxed);
    const double seconds = static_cast<double>(microseconds) / 1e6;
    for (size_t i = 0; i < bucketBounds.size(); ++i)
        if (seconds <= bucketBounds[i]) {
            k.buckets[i].fetch_add(1, std::memory_order_relaxed);
            // Going on would fill the larger buckets too, and Text, which accumulates them, would
            // then count the request several times.
            break;
        }
}

void ServiceMetrics::CountSceneCache(bool hit) {
    auto& shard = _shards[ThisShard()];
    (hit ? shard.sceneHits : shard.sceneMisses).fetch_add(1, std::memory_order_relaxed);
}

void ServiceMetrics::CountStorageFailure(Kind kind) {
    _shards[ThisShard()].kinds[kind].storageFailures.fetch_add(1, std::memory_order_relaxed);
}

void ServiceMetrics::CountRefusal(int httpStatus) {
    // Starts at the slot past the known codes, so 429 ends up in slot 8, other, while 404 moves to
    // slot 1.
    size_t slot = refusalCodes.size();
    for (size_t i = 0; i < refusalCodes.size(); ++i)
        if (refusalCodes[i] == httpStatus) slot = i;
    _refusals[slot].fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::Text(int64_t pendingMails, bool healthy) const {
    auto load = [](const std::atomic<int64_t>& a) { return a.load(std::memory_order_relaxed); };
    std::string out;
    out.reserve(8192);
    Family(out, "skarvo_requests_total", "counter", "Requests answered, by endpoint.");
    for (int k = 0; k < KindCount; ++k)
        Sample(out, "skarvo_requests_total", std::string("endpoint=\"") + KindName(Kind(k)) + "\"",
               Sum(k, &Latency::count));

    Family(out, "skarvo_request_duration_seconds", "histogram", "Time to build an answer, by endpoint.");
    for (int k = 0; k < KindCount; ++k) {
        const std::string endpoint = std::string("endpoint=\"") + KindName(Kind(k)) + "\"";
        // The buckets are kept apart; the exposition wants them cumulative.
        int64_t cumulative = 0;
        for (size_t i = 0; i < bucketBounds.size(); ++i) {
            cumulative += SumBucket(k, i);
            Sample(out, "skarvo_request_duration_seconds_bucket", endpoint + ",le=\"" + Number(bucketBounds[i]) + "\"",
                   cumulative);
        }
        // Requests slower than the last bound are in no bucket, so the +Inf bucket takes the total
        // count instead of the running sum.
        const int64_t count = Sum(k, &Latency::count);
        Sample(out, "skarvo_request_duration_seconds_bucket", endpoint + ",le=\"+Inf\"", count);
        out += "skarvo_request_duration_seconds_sum{" + endpoint + "} " +
               Number(static_cast<double>(Sum(k, &Latency::microseconds)) / 1e6) + "\n";
        Sample(out, "skarvo_request_duration_seconds_count", endpoint, count);
    }

    Family(out, "skarvo_storage_failures_total", "counter", "Answers that failed on the database, by endpoint.");
    for (int k = 0; k < KindCount; ++k)
        Sample(out, "skarvo_storage_failures_total", std::string("endpoint=\"") + KindName(Kind(k)) + "\"",
               Sum(k, &Latency::storageFailures));

    Family(out, "skarvo_http_refusals_total", "counter", "Requests refused at the HTTP level, by status.");
    for (size_t i = 0; i <= refusalCodes.size(); ++i)
        Sample(out, "skarvo_http_refusals_total",
               "code=\"" + (i < refusalCodes.size() ? std::to_string(refusalCodes[i]) : std::string("other")) + "\"",
               load(_refusals[i]));

    Family(out, "skarvo_saves_total", "counter", "Scenes stored with their mail.");
    Sample(out, "skarvo_saves_total", "", load(_saves));
    Family(out, "skarvo_saves_refused_total", "counter", "Saves refused (limits, mail backlog, bad input).");
    Sample(out, "skarvo_saves_refused_total", "", load(_savesRefused));
    Family(out, "skarvo_mails_sent_total", "counter", "Mails delivered.");
    Sample(out, "skarvo_mails_sent_total", "", load(_mailsSent));
    Family(out, "skarvo_mail_retries_total", "counter", "Failed deliveries that will be retried.");
    Sample(out, "skarvo_mail_retries_total", "", load(_mailRetries));
    Family(out, "skarvo_mails_failed_total", "counter", "Mails given up after the last attempt.");
    Sample(out, "skarvo_mails_failed_total", "", load(_mailsFailed));
    Family(out, "skarvo_scene_cache_total", "counter", "getScene answers from the scene cache and from storage.");
    int64_t hits = 0, misses = 0;
    for (auto& shard : _shards) {
        hits += load(shard.sceneHits);
        misses += load(shard.sceneMisses);
    }
    Sample(out, "skarvo_scene_cache_total", "result=\"hit\"", hits);
    Sample(out, "skarvo_scene_cache_total", "result=\"miss\"", misses);
    // Without a known count the whole family is left out, since a zero would read as an empty
    // outbox.
    if (pendingMails >= 0) {
        Family(out, "skarvo_pending_mails", "gauge", "Mails waiting in the outbox.");
        Sample(out, "skarvo_pending_mails", "", pendingMails);
    }
    Family(out, "skarvo_connections", "gauge", "Open connections.");
    Sample(out, "skarvo_connections", "", load(http.connections));
    Family(out, "skarvo_body_bytes", "gauge", "Request bodies held in memory, by whether their signature was checked.");
    // Read once, so both samples use the same value. bodyBytes is loaded later and may have
    // dropped meanwhile: 5000 unsigned against 3000 in all would give -2000, which is raised to 0.
    const int64_t unsignedBytes = load(http.unsignedBodyBytes);
    Sample(out, "skarvo_body_bytes", "signed=\"no\"", unsignedBytes);
    Sample(out, "skarvo_body_bytes", "signed=\"yes\"", std::max<int64_t>(0, load(http.bodyBytes) - unsignedBytes));
    Family(out, "skarvo_connection_buffer_bytes", "gauge", "Read buffers of connections receiving a body.");
    Sample(out, "skarvo_connection_buffer_bytes", "", load(http.connectionBytes));
    Family(out, "skarvo_timed_out_connections_total", "counter",
           "Connections closed because a header, body or answer did not move in time.");
    Sample(out, "skarvo_timed_out_connections_total", "", load(http.timedOut));
    Family(out, "skarvo_body_refusals_total", "counter",
           "Bodies refused with 503 because memory was spent, by budget.");
    Sample(out, "skarvo_body_refusals_total", "budget=\"bodies\"", load(http.bodyBudgetRefusals));
    Sample(out, "skarvo_body_refusals_total", "budget=\"unsigned\"", load(http.unsignedShareRefusals));
    Sample(out, "skarvo_body_refusals_total", "budget=\"connections\"", load(http.connectionMemoryRefusals));
    Family(out, "skarvo_healthy", "gauge", "1 while the database and the outbox take writes.");
    Sample(out, "skarvo_healthy", "", healthy ? 1 : 0);
    return out;
}
