/*
 * Adds the lift height to the component's reflected fields.
 */
#include "catalogue/Legs.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(Legs)

void Legs::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("height", height);
}
