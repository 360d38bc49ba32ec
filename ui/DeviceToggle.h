#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;

// Chooses between the pointer layout (`web`: desktop and web page) and the
// touch layout (`mobile`: phones and tablets) at start.
class DeviceToggle : public Component {
    SKARVO_TYPE(DeviceToggle, Component)

public:
    Ref<GameObject> web;
    Ref<GameObject> mobile;

    // Phones and tablets.
    static bool IsMobile();

    void Start() override;
    void Reflect(Reflector& r) override;
};
