#pragma once
#include "platform/scene/Component.h"

// How far legs (or a plinth) lift the underside of the module they stand under, in metres.
class Legs : public Component {
    SKARVO_TYPE(Legs, Component)

public:
    float height = 0;

    void Reflect(Reflector& r) override;
};
