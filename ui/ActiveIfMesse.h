#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class GameObject;

// Keeps `target` active exactly while no series is current (the
// series-independent 3D mode).
class ActiveIfMesse : public Component {
    SKARVO_TYPE(ActiveIfMesse, Component)

public:
    Ref<GameObject> target;

    void Update() override;
    void Reflect(Reflector& r) override;
};
