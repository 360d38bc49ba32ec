#pragma once
#include "platform/scene/Component.h"

// The room's surroundings, hidden while the camera image replaces the room.
class Environment : public Component {
    SKARVO_TYPE(Environment, Component)

public:
    static Environment* instance();
    void Show();
    void Hide();
    void Awake() override;
    void Reflect(Reflector& r) override;
};
