#pragma once
#include "platform/scene/Component.h"

// Stops the tracking package from moving the AR camera onto the main camera
// on every scene load: the app switches cameras itself.
class ArAutoAttachRemover : public Component {
    SKARVO_TYPE(ArAutoAttachRemover, Component)

public:
    void Awake() override;
    void Reflect(Reflector& r) override;
};
