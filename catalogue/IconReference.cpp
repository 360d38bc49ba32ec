/*
 * Gives the reflector the icon's sprite name and its atlas.
 */
#include "catalogue/IconReference.h"

#include "platform/scene/Reflector.h"

void IconReference::Reflect(Reflector& r) {
    r.Field("spriteName", spriteName);
    r.Field("atlas", atlas);
}
