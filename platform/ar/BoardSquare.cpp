/*
 * Passes the square's four fields to a Reflector by name.
 */
#include "platform/ar/BoardSquare.h"

#include "platform/scene/Reflector.h"

void BoardSquare::Reflect(Reflector& r) {
    r.Field("markerId", markerId);
    r.Field("size", size);
    r.Field("x", x);
    r.Field("y", y);
}
