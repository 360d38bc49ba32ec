/*
 * Sets or flips the object's own active flag, whatever its parents' state, and reflects both
 * methods by name for authored events.
 */
#include "ui/ToggleActive.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(ToggleActive)

void ToggleActive::Set(bool active) {
    gameObject()->SetActive(active);
}

void ToggleActive::Toggle() {
    gameObject()->SetActive(!gameObject()->activeSelf());
}

void ToggleActive::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Method("Set", &ToggleActive::Set);
    r.Method("Toggle", &ToggleActive::Toggle);
}
