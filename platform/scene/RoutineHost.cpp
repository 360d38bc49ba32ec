/*
 * Steps coroutines on behalf of a component. StartRoutine takes over the coroutine frame, runs its
 * first step and, on first use, registers a world service whose Tick polls the waits from then on.
 * A routine that finishes or is stopped ends in Scheduler::Release, which destroys the frame and
 * sets the done flag that handles read.
 */
#include "platform/scene/RoutineHost.h"

#include <algorithm>
#include <vector>

#include "platform/scene/Routine.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/Time.h"

SKARVO_DEFINE_TYPE(RoutineHost)

namespace {
struct Entry {
    Routine::Handle handle;
    std::shared_ptr<RoutineState> state;
    bool running = false;
};
}  // namespace

// Kept apart from the component and shared with the frame service, so that a
// routine may destroy its own host (a scene change) while it is being stepped.
struct RoutineHost::Scheduler {
    std::vector<std::shared_ptr<Entry>> entries;
    bool stopped = false;

    // Call only while the coroutine is suspended, since destroying a running frame is undefined.
    // Clearing the handle makes a second call skip the destroy.
    static void Release(Entry& e) {
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        e.state->done = true;
    }

    void Step(Entry& e) {
        e.running = true;
        // Cleared before resuming, because the next co_await stores its own condition during
        // resume().
        e.state->waitUntil = nullptr;
        e.state->lastStepFrame = Time::frameCount();
        e.handle.resume();
        e.running = false;
        // A stop requested from inside the routine takes effect here, once it is suspended again.
        if (e.handle.done() || e.state->stopRequested || stopped) Release(e);
    }

    void Tick() {
        size_t count = entries.size();
        for (size_t i = 0; i < count && i < entries.size() && !stopped; ++i) {
            // The copy keeps the entry alive if the step starts another routine and the vector
            // reallocates.
            std::shared_ptr<Entry> e = entries[i];
            if (!e->handle || e->running) continue;
            if (e->state->stopRequested) {
                Release(*e);
                continue;
            }
            // A routine started in Update of frame 10 has already stepped, so the service pass of
            // frame 10 skips it and NextFrame resumes it in frame 11.
            if (e->state->lastStepFrame == Time::frameCount()) continue;
            if (e->state->waitUntil && !e->state->waitUntil()) continue;
            Step(*e);
        }
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const std::shared_ptr<Entry>& e) { return !e->handle && !e->running; }),
                      entries.end());
    }

    void StopAll() {
        for (auto& e : entries) {
            e->state->stopRequested = true;
            // A running routine is only flagged; Step releases it when control comes back.
            if (!e->running) Release(*e);
        }
    }
};

RoutineHost::RoutineHost() : _scheduler(std::make_shared<Scheduler>()) {}

RoutineHost::~RoutineHost() {
    _scheduler->stopped = true;
    _scheduler->StopAll();
    if (_serviceId)
        if (World* w = World::CurrentOrNull()) w->RemoveService(_serviceId);
}

RoutineHandle RoutineHost::StartRoutine(Routine routine) {
    if (!routine.valid()) return {};
    if (!IsAlive() || _scheduler->stopped) {
        Log::Error("A routine was started on a destroyed host", this);
        return {};
    }
    if (!_serviceId) {
        if (World* w = World::CurrentOrNull()) {
            // The lambda may be destroyed while it runs (the host going away
            // during a step): take our own reference first.
            _serviceId = w->AddFrameService([s = _scheduler] {
                std::shared_ptr<Scheduler> keep = s;
                keep->Tick();
            });
        }
    }
    auto entry = std::make_shared<Entry>();
    // Ownership moves to the entry, so the Routine's destructor finds an empty handle.
    entry->handle = routine.Release();
    entry->state = entry->handle.promise().state;
    RoutineHandle handle(entry->state);
    _scheduler->entries.push_back(entry);
    // The first step may destroy this host, so nothing after it touches a member.
    std::shared_ptr<Scheduler> keep = _scheduler;
    keep->Step(*entry);
    return handle;
}

void RoutineHost::StopAllRoutines() { _scheduler->StopAll(); }

size_t RoutineHost::runningCount() const {
    size_t n = 0;
    for (auto& e : _scheduler->entries)
        if (e->handle) ++n;
    return n;
}

void RoutineHost::OnDestroy() {
    _scheduler->stopped = true;
    _scheduler->StopAll();
    if (_serviceId) {
        if (World* w = World::CurrentOrNull()) w->RemoveService(_serviceId);
        _serviceId = 0;
    }
}
