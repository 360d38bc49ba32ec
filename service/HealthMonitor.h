#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class AnswerCache;
class LogThrottle;
class MailOutbox;
class ServiceStore;

// Looks at the database on a thread of its own, so neither health probes
// nor requests wait for it: a read every interval (which also hands the
// catalogue generation to the answer cache and counts the pending mails), a
// write check now and then, and the preparation of a database that was not
// reachable at start. A check that takes longer than `stallMs` reads as a
// stalled database at once, before it ends.
class HealthMonitor {
public:
    struct Options {
        int64_t intervalMs = 250;
        int64_t writeCheckMs = 500;
        int64_t stallMs = 1000;
        // Each check's own deadline.
        int64_t deadlineMs = 2000;
    };

    struct Database {
        // Empty while the database answers reads and takes writes.
        std::string problem;
        // -1 until the database was read.
        int64_t pendingMails = -1;
    };

    // prepare makes the schema and seed; empty when that was done at start.
    // The throttle's summaries are written from here (it may be null).
    // The outbox (may be null) is told the pending count it judges saves by.
    HealthMonitor(ServiceStore& store, AnswerCache& cache, std::function<void()> prepare, Options options,
                  LogThrottle* throttle = nullptr, MailOutbox* outbox = nullptr);
    ~HealthMonitor();

    void Start();
    void Stop();
    Database Current() const;

private:
    void Run();
    void CheckOnce();
    void Judge(std::string problem, const std::string& detail);

    ServiceStore& _store;
    AnswerCache& _cache;
    std::function<void()> _prepare;
    Options _options;
    LogThrottle* _throttle;
    MailOutbox* _outbox;
    std::atomic<bool> _prepared;
    std::atomic<int64_t> _checkStartedMs{0};
    std::atomic<int64_t> _pending{-1};
    int64_t _lastWriteCheckMs = 0;
    mutable std::mutex _mutex;
    std::string _problem;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};
