/*
 * Worker threads take entries in arrival order from a deque guarded by one mutex. Jobs and
 * refusals run outside that lock, so either may call back into the queue. Stopping refuses what
 * still waits and then joins the workers, which first finish the job they are running.
 */
#include "service/DatabaseQueue.h"

#include "service/DatabaseDeadline.h"

#include <algorithm>

DatabaseQueue::DatabaseQueue(int threads, size_t capacity, int64_t deadlineMs)
    : _capacity(capacity), _deadlineMs(deadlineMs) {
    for (int i = 0; i < std::max(1, threads); ++i)
        _threads.emplace_back([this] { Work(); });
}

DatabaseQueue::~DatabaseQueue() {
    Stop();
}

void DatabaseQueue::Submit(Job run, GiveUp giveUp) {
    Refusal refusal = Refusal::QueueFull;
    {
        std::lock_guard lock(_mutex);
        if (!_stopping && _entries.size() < _capacity) {
            // Waiting counts against the deadline: with 5000 ms allowed and 2000 ms spent queued,
            // the job's statements have 3000 ms left.
            _entries.push_back({std::move(run), std::move(giveUp), DatabaseDeadline::NowMs() + _deadlineMs});
            _ready.notify_one();
            return;
        }
        if (_stopping) refusal = Refusal::Stopping;
    }
    giveUp(refusal);
}

size_t DatabaseQueue::Waiting() {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

void DatabaseQueue::Stop() {
    std::deque<Entry> left;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        left.swap(_entries);
    }
    _ready.notify_all();
    for (auto& entry : left)
        entry.giveUp(Refusal::Stopping);
    for (auto& thread : _threads)
        if (thread.joinable()) thread.join();
}

void DatabaseQueue::Work() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(_mutex);
            _ready.wait(lock, [this] { return _stopping || !_entries.empty(); });
            // The wait ended with nothing queued, so the queue is stopping.
            if (_entries.empty()) return;
            entry = std::move(_entries.front());
            _entries.pop_front();
        }
        if (DatabaseDeadline::NowMs() >= entry.deadlineMs) {
            entry.giveUp(Refusal::Expired);
            continue;
        }
        // Ends with this iteration, so the next job starts without this deadline.
        DatabaseDeadline::Scope scope(entry.deadlineMs);
        entry.run();
    }
}
