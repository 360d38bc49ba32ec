#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UISlider;

namespace StandardConfigurator {

// Binds a slider to the orbit camera's zoom: the slider's change notification
// (authored to call OnValueChange) sets the zoom inside zoomClamp, and every
// frame the slider shows where the zoom is within that range.
class ZoomSlider : public Component {
    SKARVO_TYPE(ZoomSlider, Component)

public:
    Ref<UISlider> slider;

    void Reflect(Reflector& r) override;
    void LateUpdate() override;

    // value 0 is zoomClamp.x (nearest), 1 is zoomClamp.y.
    void OnValueChange(float value);
};

}  // namespace StandardConfigurator
