/*
 * Adds the fixed number and its unit count to the reflected fields.
 */
#include "catalogue/VarenrFixed.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(VarenrFixed)

void VarenrFixed::Reflect(Reflector& r) {
    Varenr::Reflect(r);
    r.Field("contains", contains);
    r.Field("varenr", varenr);
}
