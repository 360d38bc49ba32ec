/*
 * Writes an info line with the object's name from the enable and disable callbacks, passing the
 * component along.
 */
#include "ui/ActiveStateDebugger.h"

#include "platform/scene/GameObject.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(ActiveStateDebugger)

void ActiveStateDebugger::OnEnable() {
    Log::Info(gameObject()->name + " ENABLED", this);
}

void ActiveStateDebugger::OnDisable() {
    Log::Info(gameObject()->name + " DISABLED", this);
}
