/*
 * Registers the event as a field and Trigger as a method callable by name.
 */
#include "ui/BetterEvent.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(BetterEvent)

void BetterEvent::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("trigger", trigger);
    r.Method("Trigger", &BetterEvent::Trigger);
}
