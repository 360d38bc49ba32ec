#pragma once
#include "platform/math/Rect.h"

// What the draw pass hands a widget: its final alpha (own alpha times that of
// every widget and panel above) and the clip area of the panels above it.
struct UIDrawState {
    float alpha = 1;
    bool clipped = false;
    Rect clip;
};
