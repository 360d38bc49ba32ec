#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"

class UILabel;

// A caption that shows for a second after each click on its button and then
// fades out over the next second.
class ButtonTooltip : public Component, public IUIClickHandler {
    SKARVO_TYPE(ButtonTooltip, Component)

public:
    Ref<UILabel> tooltip;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClick() override;
    void Reflect(Reflector& r) override;

private:
    float _lastClick = 0;
};
