#pragma once
#include <functional>
#include <string>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"
#include "platform/ui/IUIHoverHandler.h"
#include "platform/ui/IUIPressHandler.h"

class UIWidget;

// A clickable widget: raises onClick on a click and tints its target widget
// (its own object's widget unless set) with the colour of its state; a
// sprite target also swaps to the state's sprite when one is named. A
// disabled button shows disabledColor and takes no clicks.
class UIButton : public Component, public IUIPressHandler, public IUIClickHandler, public IUIHoverHandler {
    SKARVO_TYPE(UIButton, Component)

public:
    enum class State { Normal, Hover, Pressed, Disabled };

    Ref<UIWidget> tweenTarget;
    Color hover = Color::FromBytes(225, 200, 150);
    Color pressed = Color::FromBytes(183, 163, 123);
    Color disabledColor = Color(0.5f, 0.5f, 0.5f, 1);
    std::string normalSprite;  // empty: the target's sprite when the button woke
    std::string hoverSprite;
    std::string pressedSprite;
    std::string disabledSprite;
    Event<> onClick;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPress(bool isPressed) override;
    void OnClick() override;
    void OnHover(bool isOver) override;

    // The button whose onClick is being raised, else null.
    static UIButton* current() { return _current; }
    // Replaces every click callback (authored and run-time) by `fn`.
    void SetOnClick(std::function<void()> fn);

    // The target's colour in the normal state (taken from the target when the button woke).
    Color defaultColor();
    void SetDefaultColor(const Color& c);
    State state() const { return _state; }
    void SetState(State state);
    UIWidget* target() const;

private:
    void Apply();
    void CaptureDefaults();

    State _state = State::Normal;
    bool _hovered = false;
    bool _pressed = false;
    bool _captured = false;
    Color _defaultColor = Color::white();
    static inline UIButton* _current = nullptr;
};
