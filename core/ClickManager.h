#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class IClickable;

// Routes the primary pointer button to the IClickable components under the
// pointer as press, drag and click calls. Presses that start on the user
// interface never reach the scene; the orbit camera is locked while something
// is pressed.
class ClickManager : public Component {
    SKARVO_TYPE(ClickManager, Component)

public:
    // The awake manager; null when there is none.
    static ClickManager* instance;

    uint32_t layerMask = 0xFFFFFFFFu;
    // Raised on a release that ends a press on nothing, without a drag.
    Event<> onClickNothing;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The widget kit holds a press on one of its widgets.
    bool isOverUI() const;
    // The pointer hovers a widget of the user interface.
    static bool IsPointerOverUI();
    // Hands the ongoing press to `clickables`, which get OnPress(true) in order.
    void SimulateClick(const std::vector<IClickable*>& clickables);

    // Pixels the pointer must travel before a press becomes a drag.
    static float DragThreshold(float dpi);

private:
    // False when the press began on the interface and the frame ends here.
    bool OnButtonDown();
    void OnButtonUp();
    void CollectReceivers(GameObject* hitObject);
    std::vector<IClickable*> LiveReceivers() const;
    static void LockCamera(bool locked);
    static float InchToPixels(float inch);

    std::vector<Ref<IClickable>> currentPressed;
    Vector2 startMousePos;
    bool dragging = false;
};

}  // namespace StandardConfigurator
