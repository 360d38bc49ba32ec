/*
 * Probes the database from one background thread and keeps the latest verdict for others to read.
 * Start makes the first check on the caller's thread, then Run repeats CheckOnce until Stop wakes
 * and joins the thread. CheckOnce passes its result to Judge, which stores it under the mutex that
 * Current reads it with. The pending count and the start time of a check are atomics, so Current
 * can report a hanging check without waiting for it.
 */
#include "service/HealthMonitor.h"

#include "platform/system/Log.h"
#include "service/AnswerCache.h"
#include "service/DatabaseDeadline.h"
#include "service/LogThrottle.h"
#include "service/MailOutbox.h"
#include "service/ServiceStore.h"

#include <exception>

HealthMonitor::HealthMonitor(ServiceStore& store, AnswerCache& cache, std::function<void()> prepare, Options options,
                             LogThrottle* throttle, MailOutbox* outbox)
    : _store(store),
      _cache(cache),
      _prepare(std::move(prepare)),
      _options(options),
      _throttle(throttle),
      _outbox(outbox),
      _prepared(!_prepare) {
    if (!_prepared) _problem = "Database not reachable";
}

HealthMonitor::~HealthMonitor() {
    Stop();
}

void HealthMonitor::Start() {
    // The first look happens before serving, so answers are cached from the first request.
    CheckOnce();
    _thread = std::thread([this] { Run(); });
}

void HealthMonitor::Stop() {
    {
        // Set under the mutex, so the flag cannot change between Run's test of it and its going to
        // sleep, which would lose the wake-up.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

HealthMonitor::Database HealthMonitor::Current() const {
    Database state;
    state.pendingMails = _pending.load();
    // Zero means no check is running. With stallMs at 1000, a check begun 1001 ms ago reads as
    // stalled, whatever the last verdict was.
    const int64_t started = _checkStartedMs.load();
    if (started != 0 && DatabaseDeadline::NowMs() - started > _options.stallMs) {
        state.problem = "Database not responding";
        return state;
    }
    std::lock_guard lock(_mutex);
    state.problem = _problem;
    return state;
}

void HealthMonitor::Run() {
    std::unique_lock lock(_mutex);
    while (!_wake.wait_for(lock, std::chrono::milliseconds(_options.intervalMs), [this] { return _stopping; })) {
        lock.unlock();
        CheckOnce();
        if (_throttle) _throttle->Flush();
        lock.lock();
    }
}

void HealthMonitor::CheckOnce() {
    const int64_t now = DatabaseDeadline::NowMs();
    _checkStartedMs.store(now);
    DatabaseDeadline::Scope deadline(now + _options.deadlineMs);
    // Names the step about to run, so an exception leaves the fitting text behind; only a full
    // pass clears it.
    std::string problem;
    std::string detail;
    try {
        if (!_prepared) {
            problem = "Database not reachable";
            _prepare();
            _prepared = true;
            Log::Info("the database is reachable; serving from it");
        }
        // A database that cannot be read takes no writes either.
        problem = "Database not writable";
        _cache.SetGeneration(_store.CatalogueGeneration());
        const int64_t stamp = _outbox ? _outbox->Stamp() : 0;
        const int64_t pending = _store.PendingMailCount();
        _pending.store(pending);
        if (_outbox) {
            _outbox->SetPending(pending, stamp);
            if (_store.SharedOutboxPollMs() > 0) _outbox->SetSharedPaceUs(_store.MailPaceUs());
        }
        if (now - _lastWriteCheckMs >= _options.writeCheckMs) {
            _store.CheckWritable();
            // Reached only when the write check succeeded: a failed one stays due, so the next
            // pass repeats it instead of clearing the problem on reads alone.
            _lastWriteCheckMs = now;
        }
        problem.clear();
    } catch (const std::exception& e) {
        detail = e.what();
    }
    _checkStartedMs.store(0);
    Judge(std::move(problem), detail);
}

void HealthMonitor::Judge(std::string problem, const std::string& detail) {
    std::string was;
    {
        std::lock_guard lock(_mutex);
        was = _problem;
        _problem = problem;
    }
    if (problem == was) return;
    if (problem.empty())
        Log::Info("health: the database answers again");
    else
        Log::Warning("health: " + problem + (detail.empty() ? "" : ": " + detail));
}
