#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/IOverlayCamera.h"
#include "platform/scene/Component.h"

// Marks a camera object that draws widgets and receives pointer events for them.
// Widgets take pointer events only when their object's layer is in the event
// mask of an enabled UI camera (any layer while there is no UI camera).
class UICamera : public Component, public IOverlayCamera {
    SKARVO_TYPE(UICamera, Component)

public:
    uint32_t eventReceiverMask = 0xFFFFFFFFu;
    // Pointer movement in pixels before a press becomes a drag.
    float mouseDragThreshold = 4;
    float touchDragThreshold = 40;

    // Enabled UI cameras in the order they were enabled.
    static const std::vector<UICamera*>& list();
    // Widgets live in screen pixels, so a widget's world position is its screen point.
    static Vector2 WorldToScreenPoint(const Vector3& world) { return {world.x, world.y}; }

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};
