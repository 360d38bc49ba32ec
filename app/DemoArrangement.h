#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class RoomArrangement;

namespace StandardConfigurator {
class Product;
}

// Furnishes the room with an arrangement when the scene starts, until the
// menus let the user do it. The arrangement is not an undo step.
class DemoArrangement : public Component {
    SKARVO_TYPE(DemoArrangement, Component)

public:
    Ref<RoomArrangement> arrangement;
    // Repeats the arrangement's groups until this many products are placed (0: as authored).
    int32_t productTarget = 0;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // The products standing in the room now (removed ones, kept for undo, left out).
    static int ActiveProductCount();

    int placedCount() const { return _placed; }
    // The products standing on the room's surfaces (the cabinets), in placement order.
    std::vector<StandardConfigurator::Product*> cabinets() const;

private:
    int _placed = 0;
    bool _reportPending = false;
    std::vector<Ref<StandardConfigurator::Product>> _cabinets;
};
