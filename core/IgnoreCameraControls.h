#pragma once
#include "platform/scene/Component.h"
#include "platform/ui/IUIPressHandler.h"

namespace StandardConfigurator {

// Marks a widget whose press freezes the orbit camera: while it is held the
// controller is disabled (no tracking, no momentum, no placement).
class IgnoreCameraControls : public Component, public IUIPressHandler {
    SKARVO_TYPE(IgnoreCameraControls, Component)

public:
    void OnPress(bool pressed) override;
};

}  // namespace StandardConfigurator
