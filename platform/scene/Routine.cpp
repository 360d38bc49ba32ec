/*
 * Builds the waits as predicates for a scheduler to poll and handles how routines end: a frame
 * that no host took over is destroyed here, and an escaping exception is logged instead of
 * reaching the frame loop.
 */
#include "platform/scene/Routine.h"

#include <exception>
#include <string>

#include "platform/system/Log.h"
#include "platform/system/Time.h"

void Routine::promise_type::unhandled_exception() noexcept {
    // Failures never leave the frame loop; the routine simply ends.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(o._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();  // never started
}

RoutineWait Wait::NextFrame() { return {}; }

RoutineWait Wait::Seconds(float seconds) {
    // The deadline is fixed when the wait is made: at time 2.0, Seconds(1.5) ends on the first
    // poll at or after 3.5.
    float until = Time::time() + seconds;
    return {[until] { return Time::time() >= until; }};
}

RoutineWait Wait::Until(std::function<bool()> condition) {
    if (!condition) return {};
    return {std::move(condition)};
}

RoutineWait Wait::ForRoutine(RoutineHandle routine) {
    return {[routine] { return routine.IsDone(); }};
}
