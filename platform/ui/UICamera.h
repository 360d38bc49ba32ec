#pragma once
#include <vector>

#include "platform/scene/Component.h"

// Marks a camera object that draws widgets and receives pointer events for them.
class UICamera : public Component {
    SKARVO_TYPE(UICamera, Component)

public:
    // Enabled UI cameras in the order they were enabled.
    static const std::vector<UICamera*>& list();

    void OnEnable() override;
    void OnDisable() override;
};
