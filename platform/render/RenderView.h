#pragma once
#include <cstdint>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"

// One camera's view of a frame, as the backends need it.
struct RenderView {
    Matrix4x4 view;        // world to right-handed camera space
    Matrix4x4 projection;  // camera space to clip space
    Vector3 position;
    Vector3 forward;
    Rect viewport;  // pixels from the bottom-left corner of the output
    bool clearColor = true;
    Color background{0.9f, 0.9f, 0.9f, 1};
    bool orthographic = false;
    float nearClip = 0.05f, farClip = 100;
};
