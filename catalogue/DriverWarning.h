#pragma once
#include "platform/scene/Component.h"

// On LED products: marks a bill as needing drivers and faders, and shows the
// driver notice once per run, the first time the pointer is released while
// such a product is in the room and the room is on screen.
class DriverWarning : public Component {
    SKARVO_TYPE(DriverWarning, Component)

public:
    static inline bool warned = false;
    static constexpr const char* kDriverInfoFallback = "Husk driver på hvert skab med LED (1 per 6 led)";

    void Update() override;
};
