/*
 * Keeps an on/off value and, within a non-zero group, turns the other toggles off. Clicks, the
 * starting value and calls from code all pass through Set, which updates the value, the group, the
 * sprite and then the listeners.
 */
#include "platform/ui/UIToggle.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(UIToggle)

void UIToggle::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("group", group);
    r.Field("activeSprite", activeSprite);
    r.Field("startsActive", startsActive);
    r.Field("optionCanBeNone", optionCanBeNone);
    r.Field("onChange", onChange);
    r.Method("SetValue", &UIToggle::SetValue);
}

void UIToggle::Start() {
    if (!_initialized) Set(startsActive, false);
}

void UIToggle::OnClick() {
    if (_value && group != 0 && !optionCanBeNone) return;
    Set(!_value);
}

void UIToggle::Set(bool on, bool notify) {
    _initialized = true;
    if (on == _value) {
        // Still needed when nothing changed: a toggle starting off already holds false, and its
        // sprite must be hidden.
        ShowState();
        return;
    }
    _value = on;
    // The others go off, and raise their own events, before this toggle raises its own.
    if (on && group != 0)
        for (UIToggle* other : World::Current().FindObjectsOfType<UIToggle>(true))
            if (other != this && other->group == group && other->_value) other->Set(false, notify);
    ShowState();
    if (!notify) return;
    // Restored afterwards because a listener may set another toggle, which nests this call.
    UIToggle* previous = _current;
    _current = this;
    onChange.Invoke(_value);
    _current = previous;
}

void UIToggle::ShowState() {
    if (UIWidget* w = activeSprite.get()) w->SetAlpha(_value ? 1.0f : 0.0f);
}

UIToggle* UIToggle::GetActiveToggle(int32_t group) {
    for (UIToggle* t : World::Current().FindObjectsOfType<UIToggle>(true))
        if (t->group == group && t->_value) return t;
    return nullptr;
}
