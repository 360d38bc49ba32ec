#pragma once
#include "catalogue/DVarString.h"
#include "platform/scene/Component.h"
#include "platform/ui/IUIClickHandler.h"

// Opens its address in the system's web browser when its object is clicked.
class Hyperlink : public Component, public IUIClickHandler {
    SKARVO_TYPE(Hyperlink, Component)

public:
    DVarString url;

    void OnClick() override;
    void Reflect(Reflector& r) override;
};
