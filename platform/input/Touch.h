/*
 * One finger's contact in a frame: which finger, where, and in what phase.
 */
#pragma once
#include "platform/math/Vector2.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;        // pixels from the bottom-left corner
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};
