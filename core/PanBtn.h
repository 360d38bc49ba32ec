#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/IUIPressHandler.h"

namespace StandardConfigurator {

// On-screen button that moves the orbit camera's pivot along a world axis
// while held.
class PanBtn : public Component, public IUIPressHandler {
    SKARVO_TYPE(PanBtn, Component)

public:
    enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

    Direction direction = Direction::Up;
    float speed = 1;  // world units per second

    void Reflect(Reflector& r) override;
    void OnPress(bool pressed) override;
    void Update() override;

    bool isPressed() const { return _isPressed; }

private:
    bool _isPressed = false;
};

}  // namespace StandardConfigurator
