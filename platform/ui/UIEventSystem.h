#pragma once
#include "platform/math/Vector2.h"

class GameObject;

// Pointer state of the current world's widget kit: which widget object is
// hovered and which one holds the current press ("selected"), the object that
// receives events no widget takes ("fall-through"), and where the last pointer
// event was. Without a world it reads empty and takes nothing.
class UIEventSystem {
public:
    static GameObject* selectedObject();
    static GameObject* hoveredObject();
    static GameObject* fallThrough();
    static void SetFallThrough(GameObject* obj);
    static Vector2 lastEventPosition();

    // Set by the widget kit's event pass (and by tests that script it).
    static void SetSelected(GameObject* obj);
    static void SetHovered(GameObject* obj);
    static void SetLastEventPosition(Vector2 p);
    static void Reset();
};
