/*
 * Registers the RoutineRunner type, whose behaviour comes from RoutineHost.
 */
#include "data/server/RoutineRunner.h"

namespace Ombrix::ServerUtilities {
SKARVO_DEFINE_TYPE(RoutineRunner)
}
