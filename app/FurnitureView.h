#pragma once
#include "platform/math/Color.h"

class World;

// Leaves only the furniture in the main camera's picture: the room shell, the
// interface and every other camera are switched off and the background is one
// flat colour, so the picture is also the furniture's silhouette mask (for
// comparing with other renderers of the exported model).
class FurnitureView {
public:
    static constexpr Color kBackground{1, 0, 1, 1};

    static void Apply(World& world);
};
