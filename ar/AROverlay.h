#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class UIRect;

// The prompt to aim at a marker: while shown, visible exactly when no
// marker is tracked.
class AROverlay : public Component {
    SKARVO_TYPE(AROverlay, Component)

public:
    Ref<UIRect> widget;
    bool startHidden = true;
    bool hidden = true;  // run-time

    static AROverlay* instance();
    void Show();
    void Hide();

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;
};
