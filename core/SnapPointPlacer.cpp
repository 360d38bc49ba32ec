/*
 * Binds the placer's four settings to named fields through the reflector, after the base component
 * has reflected its own.
 */
#include "core/SnapPointPlacer.h"

#include "core/Product.h"
#include "platform/scene/Reflector.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(SnapPointPlacer)

void SnapPointPlacer::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("offset", offset);
    r.Field("rotation", rotation);
    r.Field("count", count);
    r.Field("allowedProducts", allowedProducts);
}

}  // namespace StandardConfigurator
