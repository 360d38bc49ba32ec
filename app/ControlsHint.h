#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UILabel;
class UIPanel;
class UITexture;

// A short line on how the room is used, at the bottom of the window, until
// the first interaction (a press, the wheel, a key); then it fades out.
class ControlsHint : public Component {
    SKARVO_TYPE(ControlsHint, Component)

public:
    std::string text =
        "Drag a product to move it  \xC2\xB7  right-drag to turn the view  \xC2\xB7  wheel to zoom  \xC2\xB7  "
        "Ctrl+Z undo  \xC2\xB7  Ctrl+Delete removes  \xC2\xB7  Esc closes";
    float fadeSeconds = 0.2f;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    bool dismissed() const { return _dismissed; }

private:
    void Place();

    Ref<UIPanel> _panel;
    Ref<UILabel> _label;
    Ref<UITexture> _plate;
    bool _dismissed = false;
    float _fade = 1;
};
