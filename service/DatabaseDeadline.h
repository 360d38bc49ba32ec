#pragma once

#include <cstdint>

// The moment by which the database work of the current thread must be done
// (steady milliseconds). Connections read it before each statement, so a
// stalled database costs a request its deadline, never a thread for good.
class DatabaseDeadline {
public:
    static constexpr int64_t none = INT64_MAX;

    // Sets the deadline for the scope's lifetime, on this thread.
    class Scope {
    public:
        explicit Scope(int64_t deadlineMs);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int64_t _previous;
    };

    static int64_t Current();
    // Milliseconds left, at least 0; `none` when no deadline is set.
    static int64_t RemainingMs();
    static int64_t NowMs();
};
