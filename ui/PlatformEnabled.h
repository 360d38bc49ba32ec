#pragma once
#include "platform/scene/Component.h"

// Keeps its object only on the platforms whose flag is set. The web page
// and the desktop window share the `webgl` flag: the same pointer-driven build.
class PlatformEnabled : public Component {
    SKARVO_TYPE(PlatformEnabled, Component)

public:
    bool webgl = true;
    bool android = true;
    bool ios = true;

    // The flag of the platform this build runs on.
    bool EnabledHere() const;

    void Awake() override;
    void Reflect(Reflector& r) override;
};
