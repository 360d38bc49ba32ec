#pragma once

// Implemented by components that react to a click on their widget: a press
// and a release on the same object without a drag in between. When the
// pressed object has no enabled handler, the click goes to its nearest parent
// that has one.
class IUIClickHandler {
public:
    virtual ~IUIClickHandler() = default;
    virtual void OnClick() = 0;
};
