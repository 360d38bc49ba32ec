#pragma once
#include <cstddef>
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/RoutineHandle.h"

class Routine;

// Runs routines: the first step at once, later steps from a frame service of
// the world (after the per-frame hooks), each when what it waits for is done.
// Destroying the host ends its routines.
class RoutineHost : public Component {
    SKARVO_TYPE(RoutineHost, Component)

public:
    RoutineHost();
    ~RoutineHost() override;

    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();
    size_t runningCount() const;

    void OnDestroy() override;

private:
    struct Scheduler;
    std::shared_ptr<Scheduler> _scheduler;
    int _serviceId = 0;
};
