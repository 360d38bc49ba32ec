#pragma once
#include "platform/scene/Component.h"

// Removes the embedding web page's own loading overlay once the app runs.
// Outside a web page there is none and nothing happens.
class CloseExternalLoadScreen : public Component {
    SKARVO_TYPE(CloseExternalLoadScreen, Component)

public:
    void Awake() override;
};
