#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;

// Shows the 3D-mode button only where the 3D mode can work: a marker printed
// for every series (and for this dealer, or for all) exists, and there is a
// camera to see it with.
class ThreeDModeButton : public Component {
    SKARVO_TYPE(ThreeDModeButton, Component)

public:
    Ref<GameObject> button;

    static bool Available();

    void Update() override;
    void Reflect(Reflector& r) override;
};
