#pragma once

// Implemented by components that take the mouse wheel while the pointer is
// over their widget (positive: wheel turned away from the user). Like hover,
// the wheel goes to the object under the pointer only.
class IUIScrollHandler {
public:
    virtual ~IUIScrollHandler() = default;
    virtual void OnScroll(float delta) = 0;
};
