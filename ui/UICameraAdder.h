#pragma once
#include <cstdint>

#include "platform/scene/Component.h"

// Gives the camera on its object the widget kit's input handling, then removes itself.
class UICameraAdder : public Component {
    SKARVO_TYPE(UICameraAdder, Component)

public:
    uint32_t eventReceiverMask = 0xFFFFFFFFu;

    void Start() override;
    void Reflect(Reflector& r) override;
};
