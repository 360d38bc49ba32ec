#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class MailSender;
class ServiceMetrics;
class ServiceStore;

// Delivers the mails committed with their scenes, on a thread of its own:
// pending mails are sent and marked sent; a failed delivery is retried with
// a doubling pause and, after the last attempt, marked failed (the scene
// stays stored). Pending mails of an earlier run are sent at start. Of
// several instances on one database, only the one holding the outbox
// delivers, and it looks for mails the others committed now and then.
class MailOutbox {
public:
    struct Policy {
        int maxAttempts = 8;
        int64_t firstRetryMs = 30000;
        int64_t longestRetryMs = 3600000;
        // Pending mails beyond which saves are refused; 0: what the outbox
        // delivers in `backlogSeconds` at the pace it measured, at least
        // `minimumBacklog`.
        int64_t maxPending = 0;
        int64_t backlogSeconds = 3600;
        int64_t minimumBacklog = 1000;
    };

    // metrics may be null.
    MailOutbox(ServiceStore& store, MailSender& sender, Policy policy, ServiceMetrics* metrics = nullptr);
    ~MailOutbox();

    void Start();
    void Stop();
    // A new mail is waiting.
    void Wake();
    // The pending mails the database holds, counted from a read that
    // started at `stamp` (Stamp()); saves of this instance since are kept.
    void SetPending(int64_t count, int64_t stamp);
    int64_t Stamp() const { return _changes.load(); }
    // The pace the delivering instance stored (SetMailPaceUs), for an
    // instance that does not deliver itself.
    void SetSharedPaceUs(int64_t microseconds) { _sharedPaceUs.store(microseconds); }
    // Whether a further mail exceeds the backlog the outbox can work off.
    bool Full() const;
    int64_t PendingLimit() const;

    // Why the last delivery failed, while no later one succeeded; empty otherwise.
    std::string DeliveryProblem() const;

    // The pause before attempt number `attempts` + 1.
    static int64_t RetryDelayMs(const Policy& policy, int attempts);

private:
    void Run();
    void Measure(std::chrono::steady_clock::duration took);
    void SharePace();
    // A pending mail left the queue (sent or given up).
    void Settled();
    // Delivers what is due; the time of the next due mail, or -1.
    int64_t DeliverDue();

    ServiceStore& _store;
    MailSender& _sender;
    Policy _policy;
    ServiceMetrics* _metrics;
    std::atomic<int64_t> _pending{0};
    std::atomic<int64_t> _changes{0};
    // Microseconds one delivery took, averaged; 0 until one was measured.
    std::atomic<int64_t> _deliveryUs{0};
    std::atomic<int64_t> _sharedPaceUs{0};
    int64_t _paceStoredMs = 0;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::string _deliveryProblem;
    bool _woken = false;
    bool _stopping = false;
    std::thread _thread;
};
