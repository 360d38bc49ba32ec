#pragma once
#include <cstdint>

#include "platform/scene/Reflector.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

// One side of a rectangle tied to another object's rectangle: the side sits
// at `relative` (0 = the target's left/bottom edge, 1 = its right/top edge)
// plus `absolute` pixels. Without a target the side is free.
struct UIAnchor {
    Ref<Transform> target;
    float relative = 0;
    int32_t absolute = 0;

    bool isSet() const { return static_cast<bool>(target); }
    void Reflect(Reflector& r) {
        r.Field("target", target);
        r.Field("relative", relative);
        r.Field("absolute", absolute);
    }
};
