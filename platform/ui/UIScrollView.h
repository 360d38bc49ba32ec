#pragma once
#include <cstdint>

#include "platform/math/Bounds.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class UIPanel;
class UISlider;

// Scrolls the children of its object inside the clip area of the UIPanel on
// the same object: moving the content moves the panel's object and shifts
// the panel's clipOffset back, so the visible area stays where it is. It
// takes no pointer events itself; UIDragScrollView components on the list's
// widgets forward their presses, drags and wheel turns to it.
//
// Drag amount: (0, 0) shows the content's top-left corner, (1, 1) its
// bottom-right corner. Content smaller than the view sits at its top-left.
class UIScrollView : public Component {
    SKARVO_TYPE(UIScrollView, Component)

public:
    enum class Movement : int32_t { Horizontal = 0, Vertical = 1, Unrestricted = 2 };
    enum class DragEffect : int32_t { None = 0, Momentum = 1, MomentumAndSpring = 2 };

    Movement movement = Movement::Vertical;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    // Keeps the content covering the view (springs back after a drag past the edge with MomentumAndSpring).
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    // Pixels per second lost per second of coasting, as a rate.
    float dampenStrength = 9;
    // Pixels scrolled per unit of mouse wheel.
    float scrollWheelFactor = 40;
    Ref<UISlider> horizontalScrollBar;
    Ref<UISlider> verticalScrollBar;
    Event<> onDragStarted;
    Event<> onDragFinished;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The pointer pressed (true) or released (false) the list.
    void Press(bool pressed);
    // Pointer movement in screen pixels over the list.
    void Drag(Vector2 delta);
    // A drag that comes without a press (gestures).
    void OnPan(Vector2 delta);
    // Mouse wheel (positive: towards the start of the content).
    void Scroll(float delta);

    // Moves the content by `delta` screen pixels.
    void MoveRelative(Vector2 delta);
    void SetDragAmount(float x, float y, bool updateScrollbars = true);
    Vector2 dragAmount();
    // Back to the top-left of the content.
    void ResetPosition();
    // Sets the scroll bars from the current position (without moving the view back).
    void UpdateScrollbars(bool recalculateBounds = true);
    // Moves the content back inside the view at once or, with a spring, over the next frames.
    bool RestrictWithinBounds(bool instant);

    // The box around the content (the children's widgets), in the panel's space.
    Bounds bounds() const;
    // How far the content has moved since the panel's clip offset was zero, in the panel's space.
    Vector2 contentOffset() const;
    bool isPressed() const { return _pressed; }
    bool isMoving() const { return _moving; }
    Vector2 currentMomentum() const { return _velocity; }
    UIPanel* panel() const;
    bool shouldMoveHorizontally() const;
    bool shouldMoveVertically() const;

private:
    Vector2 Project(Vector2 v) const;
    void MoveLocal(Vector2 offset);
    Vector2 ToLocal(Vector2 screenDelta) const;
    // The move (panel space) that brings the content back inside the view.
    Vector2 ConstrainOffset() const;
    void OnScrollBar(bool horizontal, float value);

    bool _pressed = false;
    bool _dragged = false;
    bool _draggedThisFrame = false;
    bool _moving = false;
    bool _settingBars = false;
    Vector2 _velocity;
    int _horizontalListener = 0, _verticalListener = 0;
};
