#pragma once
#include "data/text/DVarBinder.h"
#include "platform/scene/Ref.h"

class GameObject;

// Switches an object on or off from a boolean display variable.
class DVarSetActive : public DVarBinder {
    SKARVO_TYPE(DVarSetActive, DVarBinder)

public:
    Ref<GameObject> target;

    void UpdateActive();

    void Reflect(Reflector& r) override;

protected:
    void Apply() override;
    bool HasTarget() const override { return static_cast<bool>(target); }
    std::string MissingTargetMessage() const override { return "No Target found on "; }
};
