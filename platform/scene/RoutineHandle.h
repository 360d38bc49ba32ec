#pragma once
#include <functional>
#include <memory>

// State shared by a running routine, its host and the handles to it.
struct RoutineState {
    bool done = false;            // finished, stopped or failed
    bool stopRequested = false;
    std::function<bool()> waitUntil;  // empty: resume on the next frame
    int lastStepFrame = -1;       // a routine steps at most once per frame
};

// A handle to a started routine: ask whether it has ended, or stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}

    bool IsDone() const { return !_state || _state->done; }
    bool IsRunning() const { return _state && !_state->done; }
    // The routine ends before its next step; its frame is released by the host.
    void Stop() {
        if (_state) _state->stopRequested = true;
    }
    explicit operator bool() const { return _state != nullptr; }

private:
    std::shared_ptr<RoutineState> _state;
};
