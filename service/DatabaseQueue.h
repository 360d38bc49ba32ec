#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Database work off the event loops: a few threads take jobs from a bounded
// queue. Each job has a deadline from the moment it was queued; its
// statements run under that deadline, and a job still waiting when it has
// passed (or that finds the queue full) is given up at once.
class DatabaseQueue {
public:
    using Job = std::function<void()>;
    // Why a job was not run.
    enum class Refusal { QueueFull, Expired, Stopping };
    using GiveUp = std::function<void(Refusal)>;

    DatabaseQueue(int threads, size_t capacity, int64_t deadlineMs);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    // Exactly one of run and giveUp is called, on a worker thread or (queue
    // full) before Submit returns.
    void Submit(Job run, GiveUp giveUp);
    // Jobs waiting, not counting those running.
    size_t Waiting();
    void Stop();

private:
    struct Entry {
        Job run;
        GiveUp giveUp;
        int64_t deadlineMs;
    };

    void Work();

    size_t _capacity;
    int64_t _deadlineMs;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Entry> _entries;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};
