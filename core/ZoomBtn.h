#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/IUIPressHandler.h"

namespace StandardConfigurator {

// On-screen button that zooms the orbit camera while held.
class ZoomBtn : public Component, public IUIPressHandler {
    SKARVO_TYPE(ZoomBtn, Component)

public:
    enum class Direction : int32_t { In = 0, Out = 1 };

    Direction direction = Direction::In;
    float speed = 1;  // zoom units per second

    void Reflect(Reflector& r) override;
    void OnPress(bool pressed) override;
    void Update() override;

    bool isPressed() const { return _isPressed; }

private:
    bool _isPressed = false;
};

}  // namespace StandardConfigurator
