#pragma once
#include "platform/scene/Component.h"

// Logs when its object is enabled and disabled.
class ActiveStateDebugger : public Component {
    SKARVO_TYPE(ActiveStateDebugger, Component)

public:
    void OnEnable() override;
    void OnDisable() override;
};
