#pragma once
#include "platform/math/Vector2.h"

// Implemented by components that follow a drag that started on their widget
// (or on a child widget without an enabled drag handler of its own: drags go
// to the nearest object that has one). `delta` is the pointer movement in
// pixels since the previous drag call; the first call after the drag
// threshold carries the whole movement since the press.
class IUIDragHandler {
public:
    virtual ~IUIDragHandler() = default;
    virtual void OnDragStart() {}
    virtual void OnDrag(Vector2 delta) = 0;
    virtual void OnDragEnd() {}
};
