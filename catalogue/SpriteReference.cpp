/*
 * Passes the sprite's name and atlas to a Reflector by key.
 */
#include "catalogue/SpriteReference.h"

#include "platform/scene/Reflector.h"

void SpriteReference::Reflect(Reflector& r) {
    r.Field("spriteName", spriteName);
    r.Field("atlas", atlas);
}
