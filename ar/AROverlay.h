#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class DVarLabel;
class UIRect;

// The prompt to aim at a marker: while shown, visible exactly when no
// marker is tracked. A marker in view that does not count says why instead.
class AROverlay : public Component {
    SKARVO_TYPE(AROverlay, Component)

public:
    Ref<UIRect> widget;
    bool startHidden = true;
    bool hidden = true;     // run-time
    Ref<DVarLabel> prompt;  // optional: its key follows the marker in view

    struct Text {
        std::string key, fallback;
    };
    // Why the marker in view does not count; an empty key while none is in view.
    static Text IgnoredMarkerText();

    static AROverlay* instance();
    void Show();
    void Hide();

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;

private:
    void ShowPrompt(const Text& text);
    Text _authored;
};
