#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "platform/scene/RoutineHandle.h"

// A resumable routine: a C++20 coroutine that a RoutineHost steps from the
// frame loop. Write it as a function returning Routine that co_awaits one of
// the waits below. Parameters are copied into the routine; never take them
// by reference. Include this header only where routines are written.
class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }  // the host takes the first step
        std::suspend_always final_suspend() noexcept { return {}; }    // the host releases the frame
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(_handle); }
    // Hands the coroutine over to its host.
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};

// What a routine waits for; `until` empty means the next frame.
struct RoutineWait {
    std::function<bool()> until;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->waitUntil = until; }
    void await_resume() const noexcept {}
};

struct Wait {
    static RoutineWait NextFrame();
    // Seconds of game time (Time::time()).
    static RoutineWait Seconds(float seconds);
    static RoutineWait Until(std::function<bool()> condition);
    // Any request with isDone() (an HttpRequest); the scene knows no transport.
    template <class Request>
    static RoutineWait ForRequest(std::shared_ptr<Request> request) {
        if (!request) return {};
        return {[request] { return request->isDone(); }};
    }
    static RoutineWait ForRoutine(RoutineHandle routine);
};
