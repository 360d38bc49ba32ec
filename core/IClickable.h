#pragma once

namespace StandardConfigurator {

// Receives pointer presses, clicks and drags routed by the ClickManager.
class IClickable {
public:
    virtual ~IClickable() = default;
    virtual void OnPress(bool isDown) = 0;
    virtual void OnClick() = 0;
    virtual void OnDrag() = 0;
};

}  // namespace StandardConfigurator
