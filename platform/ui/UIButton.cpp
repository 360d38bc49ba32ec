/*
 * Turns hover, press and enable changes into a state, and writes that state's colour and sprite
 * name to the target widget. The hooks go through SetState, which stores the target's own look
 * before the first tint can overwrite it and then calls Apply. A click leaves the state alone and
 * only raises onClick.
 */
#include "platform/ui/UIButton.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(UIButton)

void UIButton::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("tweenTarget", tweenTarget);
    r.Field("hover", hover);
    r.Field("pressed", pressed);
    r.Field("disabledColor", disabledColor);
    r.Field("normalSprite", normalSprite);
    r.Field("hoverSprite", hoverSprite);
    r.Field("pressedSprite", pressedSprite);
    r.Field("disabledSprite", disabledSprite);
    r.Field("onClick", onClick);
}

UIWidget* UIButton::target() const {
    if (UIWidget* w = tweenTarget.get()) return w;
    return gameObject() ? gameObject()->GetComponent<UIWidget>() : nullptr;
}

void UIButton::CaptureDefaults() {
    if (_captured) return;
    UIWidget* w = target();
    // Without a target nothing is marked as captured, so the next call tries again.
    if (!w) return;
    _captured = true;
    _defaultColor = w->color;
    if (normalSprite.empty())
        if (auto* s = dynamic_cast<UISprite*>(w)) normalSprite = s->spriteName;
}

void UIButton::Awake() { CaptureDefaults(); }

void UIButton::OnEnable() {
    // A button that is not in Disabled, as on its first enable, leaves its target untouched.
    if (_state == State::Disabled) SetState(_hovered ? State::Hover : State::Normal);
}

void UIButton::OnDisable() {
    _pressed = false;
    SetState(State::Disabled);
}

Color UIButton::defaultColor() {
    CaptureDefaults();
    return _defaultColor;
}

void UIButton::SetDefaultColor(const Color& c) {
    CaptureDefaults();
    // Set even when there was no target to capture from, so a later capture can't replace the
    // colour given here.
    _captured = true;
    _defaultColor = c;
    if (_state == State::Normal) Apply();
}

void UIButton::SetState(State state) {
    CaptureDefaults();
    _state = state;
    Apply();
}

void UIButton::Apply() {
    UIWidget* w = target();
    if (!w) return;
    const std::string* sprite = &normalSprite;
    switch (_state) {
        case State::Normal: w->color = _defaultColor; break;
        case State::Hover: w->color = hover; sprite = &hoverSprite; break;
        case State::Pressed: w->color = pressed; sprite = &pressedSprite; break;
        case State::Disabled: w->color = disabledColor; sprite = &disabledSprite; break;
    }
    if (auto* s = dynamic_cast<UISprite*>(w)) {
        // A state without its own sprite uses the normal one; if that is empty too, the target
        // keeps the sprite it shows.
        if (sprite->empty()) sprite = &normalSprite;
        if (!sprite->empty()) s->spriteName = *sprite;
    }
}

void UIButton::OnHover(bool isOver) {
    _hovered = isOver;
    // During a press only the flag changes; OnPress(false) reads it to choose between Hover and
    // Normal.
    if (!_pressed) SetState(isOver ? State::Hover : State::Normal);
}

void UIButton::OnPress(bool isPressed) {
    _pressed = isPressed;
    SetState(isPressed ? State::Pressed : (_hovered ? State::Hover : State::Normal));
}

void UIButton::OnClick() {
    // Saved and restored so that a click raised inside another button's callback leaves current()
    // at the outer button afterwards.
    UIButton* previous = _current;
    _current = this;
    onClick.Invoke();
    _current = previous;
}

void UIButton::SetOnClick(std::function<void()> fn) {
    onClick.persistentCalls.clear();
    onClick.RemoveAllListeners();
    if (fn) onClick.AddListener(std::move(fn));
}
