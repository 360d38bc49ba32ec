#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {
class Product;
}

// Products to place in a room, in order: each stands on a room surface (named
// by its object) or hangs on a snap point of an earlier placement, or stands
// on a surface of one.
class RoomArrangement : public Asset {
    SKARVO_TYPE(RoomArrangement, Asset)

public:
    struct Placement {
        std::string id;  // what later placements name as their carrier
        Ref<StandardConfigurator::Product> product;  // the template
        std::string carrier;  // id of an earlier placement; empty: the room
        std::string surface;  // object name of the surface, in the room or on the carrier
        Vector2 position;     // on that surface, in its frame
        int32_t point = -1;   // snap point id on the carrier
        std::string material;  // material code; empty: the carrier's, else the template's
        void Reflect(Reflector& r);
    };

    std::vector<Placement> placements;

    void Reflect(Reflector& r) override;
};
