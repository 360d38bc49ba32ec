#pragma once
#include "platform/scene/Component.h"

// Keeps its object's panel out of sight and out of reach of the pointer until
// the room is on screen: the room's buttons would otherwise open windows over
// the start-up screens, which then lose their place in the start-up flow.
class RoomOnlyPanel : public Component {
    SKARVO_TYPE(RoomOnlyPanel, Component)

public:
    void Update() override;
};
