/*
 * Hands the base asset's fields and then the placement list to a Reflector by name, with a
 * placement's own Reflect covering the fields of one entry.
 */
#include "app/RoomArrangement.h"

#include "core/Product.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(RoomArrangement)

void RoomArrangement::Placement::Reflect(Reflector& r) {
    r.Field("id", id);
    r.Field("product", product);
    r.Field("carrier", carrier);
    r.Field("surface", surface);
    r.Field("position", position);
    r.Field("point", point);
    r.Field("material", material);
}

void RoomArrangement::Reflect(Reflector& r) {
    Asset::Reflect(r);
    r.Field("placements", placements);
}
