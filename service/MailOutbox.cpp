/*
 * Runs one thread that takes due mails from the store one by one, hands each to the sender and
 * records the outcome as sent, to be retried or failed. Run alternates DeliverDue with a wait that
 * ends at the next due time, on Wake or on Stop. Beside that, an atomic count of pending mails and
 * a measured delivery time let Full judge from any thread, without a database call, whether the
 * backlog is too long. The mutex guards the wake and stop flags and the last delivery problem.
 */
#include "service/MailOutbox.h"

#include "platform/system/Log.h"
#include "service/DatabaseDeadline.h"
#include "service/MailSender.h"
#include "service/ServiceMetrics.h"
#include "service/ServiceStore.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>

namespace {

constexpr int64_t storeDeadlineMs = 10000;

// A stalled database holds the sender up for a while, never for good; the
// delivery between two store calls has time-outs of its own.
template <class F>
auto Bounded(F f) {
    // The deadline is bound to this scope, so it covers f alone and is gone before the delivery
    // that follows.
    DatabaseDeadline::Scope deadline(DatabaseDeadline::NowMs() + storeDeadlineMs);
    return f();
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Outbox files sort by the time the mail was committed.
std::string FileStem(const ServiceStore::Mail& mail) {
    std::string stamp;
    // A time like 2024-05-01T10:20:30 becomes 20240501T102030. The stem is the same on each
    // attempt, so the sender finds a file it already wrote and does not write the mail twice.
    for (char c : mail.createdAt)
        if (c != '-' && c != ':') stamp += c;
    return stamp + "-" + mail.sceneId;
}

}  // namespace

MailOutbox::MailOutbox(ServiceStore& store, MailSender& sender, Policy policy, ServiceMetrics* metrics)
    : _store(store), _sender(sender), _policy(policy), _metrics(metrics) {
}

MailOutbox::~MailOutbox() {
    Stop();
}

int64_t MailOutbox::RetryDelayMs(const Policy& policy, int attempts) {
    int64_t delay = policy.firstRetryMs;
    // With the defaults, attempts 1, 2 and 3 give 30, 60 and 120 s; 8 would give 3840 s and is cut
    // to 3600. Stopping at the limit also keeps the doubling from overflowing.
    for (int i = 1; i < attempts && delay < policy.longestRetryMs; ++i)
        delay *= 2;
    return std::min(delay, policy.longestRetryMs);
}

void MailOutbox::Start() {
    _sender.RemoveTemporaryFiles();
    // A store failure here is only logged; the thread starts regardless and tries the store again
    // itself.
    try {
        Bounded([&] { _store.MakePendingMailsDue(); });
    } catch (const std::exception& e) {
        Log::Error(std::string("outbox: ") + e.what());
    }
    _thread = std::thread([this] { Run(); });
}

void MailOutbox::Stop() {
    {
        // Setting the flag under the lock keeps it from slipping in between the thread's check and
        // its sleep, where the notification would be lost.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // Waits for a delivery in progress to end. The joinable test lets the destructor call Stop
    // again after an explicit one.
    if (_thread.joinable()) _thread.join();
}

std::string MailOutbox::DeliveryProblem() const {
    std::lock_guard lock(_mutex);
    return _deliveryProblem;
}

void MailOutbox::SetPending(int64_t count, int64_t stamp) {
    // A save committed while the count was read may be missing from it.
    if (stamp == _changes.load())
        _pending.store(count);
    else
        _pending.store(std::max(count, _pending.load()));
}

int64_t MailOutbox::PendingLimit() const {
    if (_policy.maxPending > 0) return _policy.maxPending;
    // The own pace goes before the shared one. At 200,000 us a mail, 3600 s allow 18,000 mails; at
    // 6 s a mail they allow 600, which the default minimum raises to 1000.
    const int64_t own = _deliveryUs.load();
    const int64_t us = own > 0 ? own : _sharedPaceUs.load();
    const int64_t paced = us > 0 ? _policy.backlogSeconds * 1000000 / us : 0;
    return std::max(_policy.minimumBacklog, paced);
}

bool MailOutbox::Full() const {
    return _pending.load() >= PendingLimit();
}

void MailOutbox::Measure(std::chrono::steady_clock::duration took) {
    using namespace std::chrono;
    // At least 1, because 0 stands for not measured yet.
    const int64_t us = std::max<int64_t>(1, duration_cast<microseconds>(took).count());
    const int64_t was = _deliveryUs.load();
    // A new value weighs one eighth: 800 followed by 1600 gives 900. Load and store need no
    // exchange loop, as only the delivery thread writes here.
    _deliveryUs.store(was == 0 ? us : (was * 7 + us) / 8);
}

void MailOutbox::SharePace() {
    // Instances sharing the database judge their saves by the pace of this one.
    const int64_t pace = _deliveryUs.load();
    // Writes at most once a second, however fast mails go out. _paceStoredMs is touched by the
    // delivery thread alone and so needs no lock.
    if (_store.SharedOutboxPollMs() == 0 || pace == 0 || NowMs() - _paceStoredMs < 1000) return;
    _paceStoredMs = NowMs();
    Bounded([&] { _store.SetMailPaceUs(pace); });
}

void MailOutbox::Settled() {
    // fetch_sub returns the former value, so 0 or less means a mail was settled that this instance
    // had not counted, such as one from an earlier run; the count then goes back to 0.
    if (_pending.fetch_sub(1) <= 0) _pending.store(0);
    _changes.fetch_add(1);
}

void MailOutbox::Wake() {
    _pending.fetch_add(1);
    _changes.fetch_add(1);
    {
        std::lock_guard lock(_mutex);
        // The flag remembers a wake that arrives during a delivery, when nobody is waiting on the
        // condition.
        _woken = true;
    }
    _wake.notify_all();
}

int64_t MailOutbox::DeliverDue() {
    const int64_t poll = _store.SharedOutboxPollMs();
    // An instance without the outbox delivers nothing and asks again after the poll interval.
    if (!Bounded([&] { return _store.HoldsOutbox(); })) return NowMs() + poll;
    for (;;) {
        // One at a time: a message may be as large as a whole request.
        auto mails = Bounded([&] { return _store.DueMails(NowMs(), 1); });
        if (mails.empty()) break;
        for (auto& mail : mails) {
            {
                std::lock_guard lock(_mutex);
                // Checked before each delivery, so a stop leaves the remaining mails pending. The
                // -1 causes no endless wait, since the wait in Run sees _stopping.
                if (_stopping) return -1;
            }
            std::string error;
            const int attempts = mail.attempts + 1;
            const auto started = std::chrono::steady_clock::now();
            const bool delivered = _sender.Deliver(mail.message, mail.recipient, FileStem(mail), error);
            if (delivered) Measure(std::chrono::steady_clock::now() - started);
            {
                std::lock_guard lock(_mutex);
                _deliveryProblem = delivered ? std::string() : error;
            }
            if (delivered) {
                // Marked only after the delivery: an interruption in between repeats the mail
                // rather than losing it.
                Bounded([&] { _store.MarkMailSent(mail.id); });
                Settled();
                SharePace();
                if (_metrics) _metrics->CountMailSent();
                Log::Info("sent the mail of scene " + mail.sceneId + " by " + _sender.Transport());
            } else if (attempts >= _policy.maxAttempts) {
                Bounded([&] { _store.MarkMailFailed(mail.id, attempts, error); });
                Settled();
                if (_metrics) _metrics->CountMailFailed();
                Log::Error("mail of scene " + mail.sceneId + " failed after " + std::to_string(attempts) +
                           " attempts, the scene is kept: " + error);
            } else {
                int64_t delay = RetryDelayMs(_policy, attempts);
                // The later due time takes the mail out of this loop. It still counts as pending,
                // hence no Settled here.
                Bounded([&] { _store.MarkMailRetry(mail.id, attempts, NowMs() + delay, error); });
                if (_metrics) _metrics->CountMailRetry();
                Log::Warning("mail delivery failed: " + error + " (scene " + mail.sceneId + ", attempt " +
                             std::to_string(attempts) + ", next in " + std::to_string(delay / 1000) + " s)");
            }
        }
    }
    auto next = Bounded([&] { return _store.NextMailDue(); });
    // On a shared database the sleep is capped at the poll interval, since mails committed by
    // other instances do not wake this one.
    if (poll > 0) return std::min(next ? *next : INT64_MAX, NowMs() + poll);
    return next ? *next : -1;
}

void MailOutbox::Run() {
    for (;;) {
        int64_t next = -1;
        try {
            next = DeliverDue();
        } catch (const std::exception& e) {
            // A storage failure is retried on the next wake or after a pause.
            Log::Error(std::string("outbox: ") + e.what());
            next = NowMs() + 5000;
        }
        std::unique_lock lock(_mutex);
        auto wakeOrStop = [this] { return _woken || _stopping; };
        // A negative time means nothing is scheduled, so only Wake or Stop ends the wait; a due
        // time already past waits 0 ms.
        if (next < 0)
            _wake.wait(lock, wakeOrStop);
        else
            _wake.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, next - NowMs())), wakeOrStop);
        if (_stopping) return;
        // Cleared before the store is queried again, so a Wake from here on leads to another
        // round.
        _woken = false;
    }
}
