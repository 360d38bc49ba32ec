#pragma once

// Implemented by components that want to know when the pointer enters
// (true) and leaves (false) their widget. Hover goes to the object under the
// pointer only; it does not travel to parents.
class IUIHoverHandler {
public:
    virtual ~IUIHoverHandler() = default;
    virtual void OnHover(bool isOver) = 0;
};
