#pragma once
#include "platform/scene/Component.h"

class GameObject;

// Switches the direct children of its object, for trade-fair set-ups bound in authored content.
class DisableAllChildren : public Component {
    SKARVO_TYPE(DisableAllChildren, Component)

public:
    void Execute();
    void DisableAllBut(GameObject* exception);
    void ToggleAll();

    void Reflect(Reflector& r) override;
};
