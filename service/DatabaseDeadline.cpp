/*
 * Keeps one deadline per thread as a steady clock reading; a Scope sets its own and puts the
 * previous one back on destruction, so scopes can nest.
 */
#include "service/DatabaseDeadline.h"

#include <chrono>

namespace {

thread_local int64_t deadline = DatabaseDeadline::none;

}  // namespace

DatabaseDeadline::Scope::Scope(int64_t deadlineMs) : _previous(deadline) {
    deadline = deadlineMs;
}

DatabaseDeadline::Scope::~Scope() {
    deadline = _previous;
}

int64_t DatabaseDeadline::Current() {
    return deadline;
}

int64_t DatabaseDeadline::RemainingMs() {
    // Subtracting the clock from the sentinel would give a finite wait.
    if (deadline == none) return none;
    const int64_t left = deadline - NowMs();
    return left > 0 ? left : 0;
}

int64_t DatabaseDeadline::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
