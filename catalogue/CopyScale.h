#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Transform;

// Keeps its object's local scale equal to another object's.
class CopyScale : public Component {
    SKARVO_TYPE(CopyScale, Component)

public:
    Ref<Transform> target;

    void Reflect(Reflector& r) override;
    void Update() override;
};
