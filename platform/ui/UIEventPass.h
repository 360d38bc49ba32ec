#pragma once
#include <vector>

#include "platform/math/Vector2.h"

class GameObject;
class UIWidget;

// The widget kit's pointer pass, run by the world every frame after the input
// snapshot and before any component hook. The pointer is the first touch
// while there is one, else the mouse (button 0).
//
// It finds the topmost widget under the pointer (raycastTarget set, visible,
// under an active UIRoot, inside the clip areas of its panels, on a layer an
// enabled UICamera listens to), keeps UIEventSystem's hovered object (that
// widget's object, else the fall-through object), selected object (the object
// the current press started on, kept through the frame of its release) and
// last event position, and delivers to enabled components:
//   hover changes (IUIHoverHandler) and the wheel (IUIScrollHandler) to the
//   object under the pointer; press and release (IUIPressHandler), drags
//   beyond the UICamera drag threshold (IUIDragHandler) and clicks
//   (IUIClickHandler: release over the pressed object without a drag) to the
//   pressed object or, when it has no handler of that kind, its nearest
//   parent that has one.
//
// The pass registers itself when the first widget or panel of a world wakes,
// so worlds without widgets keep whatever tests script into UIEventSystem.
class UIEventPass {
public:
    static void EnsureRegistered();
    static void Run();

    // The topmost widget that takes pointer events at `screenPos`, or null.
    static UIWidget* Raycast(Vector2 screenPos);
    // All of them, topmost first.
    static std::vector<UIWidget*> RaycastAll(Vector2 screenPos);

    // A press is in progress / has moved past the drag threshold.
    static bool isPressing();
    static bool isDragging();
};
