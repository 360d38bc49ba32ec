#pragma once
#include "platform/scene/RoutineHost.h"

namespace Ombrix::ServerUtilities {

// The scene object on which request routines run. Made on demand by
// Extensions::RunRoutine; it goes with the scene, and the next request after
// a scene change makes a new one.
class RoutineRunner : public RoutineHost {
    SKARVO_TYPE(RoutineRunner, RoutineHost)
};

}  // namespace Ombrix::ServerUtilities
