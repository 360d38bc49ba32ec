#pragma once
#include "platform/math/Vector2.h"
#include "platform/scene/Ref.h"

class GameObject;

// Pointer state of the widget kit: which widget object is hovered and which
// one holds the current press ("selected"), the object that receives events
// no widget takes ("fall-through"), and where the last pointer event was.
class UIEventSystem {
public:
    static GameObject* selectedObject() { return _selected.get(); }
    static GameObject* hoveredObject() { return _hovered.get(); }
    static GameObject* fallThrough() { return _fallThrough.get(); }
    static void SetFallThrough(GameObject* obj) { _fallThrough = obj; }
    static Vector2 lastEventPosition() { return _lastPosition; }

    // Set by the widget kit's event pass (and by tests that script it).
    static void SetSelected(GameObject* obj) { _selected = obj; }
    static void SetHovered(GameObject* obj) { _hovered = obj; }
    static void SetLastEventPosition(Vector2 p) { _lastPosition = p; }
    static void Reset();

private:
    static inline Ref<GameObject> _selected, _hovered, _fallThrough;
    static inline Vector2 _lastPosition;
};
