#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class InterfaceScaler;
class UILabel;
class UIPanel;
class UITexture;

// A short line on how the room is used, low over the room, until the first
// interaction (a press, the wheel, a key); then it fades out. It waits while
// anything is open over the room.
class ControlsHint : public Component {
    SKARVO_TYPE(ControlsHint, Component)

public:
    std::string text =
        "Drag a product to move it  \xC2\xB7  right-drag to turn the view  \xC2\xB7  wheel to zoom  \xC2\xB7  "
        "Ctrl+Z undo  \xC2\xB7  Ctrl+Delete removes  \xC2\xB7  Esc closes";
    // On a screen that fingers drive.
    std::string touchText =
        "Drag a product with one finger to move it  \xC2\xB7  one finger turns the view  \xC2\xB7  "
        "pinch with two fingers to zoom  \xC2\xB7  tap a product to change it";
    // Said instead while the AR view is on, until the first interaction there.
    std::string arText =
        "Lay the printed sheet flat on the floor where the furniture should stand, its top edge towards the wall  "
        "\xC2\xB7  Esc goes back to the room";
    float fadeSeconds = 0.2f;
    // Window pixels: where the room starts right of the left menu while that
    // shows, and the hint's distance from the bottom, above the room's own buttons.
    float roomLeft = 280;
    float bottom = 116;
    // Where the room ends above a phone's bottom sheet and the buttons on its edge.
    float sheetTop = 384;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool dismissed() const { return _dismissed; }
    // The text while it shows; empty while it does not.
    std::string shownText() const;

    // Whether a window, popup, splash or the loading screen is up.
    static bool Covered();

private:
    // The text of the chosen language, and the plate sized to it.
    void ApplyText();
    void FitPlate();
    void Place();
    // The interface's factor: the hint is sized as the windows are.
    float Scale();
    bool FollowArView();

    Ref<UIPanel> _panel;
    Ref<UILabel> _label;
    Ref<UITexture> _plate;
    Ref<InterfaceScaler> _scaler;
    int _textListener = 0;
    float _scale = 1;
    bool _dismissed = false;
    bool _covered = false;
    bool _ar = false;
    float _fade = 1;
};
