/*
 * Keeps a value from 0 to 1 and shows it by resizing a foreground widget and moving a thumb along
 * the track, the widget on the slider's own object. A press or drag takes the last pointer
 * position, ValueAt turns it into a fraction of the track, and Set snaps, stores and draws it
 * before telling listeners.
 */
#include "platform/ui/UISlider.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(UISlider)

void UISlider::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("value", _value);
    r.Field("foregroundWidget", foregroundWidget);
    r.Field("thumb", thumb);
    r.Field("fillDirection", fillDirection);
    r.Field("numberOfSteps", numberOfSteps);
    r.Field("onChange", onChange);
    r.Method("SetValue", &UISlider::SetValue);
}

UIWidget* UISlider::track() const { return gameObject()->GetComponent<UIWidget>(); }

void UISlider::Start() { ShowValue(); }

float UISlider::Snap(float v) const {
    v = Mathf::Clamp01(v);
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.3 becomes 0.25. With fewer than two steps
    // the value stays continuous.
    if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
    return v;
}

void UISlider::Set(float v, bool notify) {
    v = Snap(v);
    bool changed = std::fabs(v - _value) > 1e-6f;
    _value = v;
    // Drawn even when the value is unchanged; only the notification depends on a change.
    ShowValue();
    if (!changed || !notify) return;
    // Restored afterwards, so a listener that sets another slider does not lose track of the outer
    // one.
    UISlider* previous = _current;
    _current = this;
    onChange.Invoke(_value);
    _current = previous;
}

float UISlider::ValueAt(Vector2 p) const {
    UIWidget* t = track();
    // Without a track the pointer has no meaning, so the value stays as it is.
    if (!t) return _value;
    Rect r = t->worldRect();
    switch (fillDirection) {
        case FillDirection::LeftToRight: return Mathf::InverseLerp(r.xMin(), r.xMax(), p.x);
        // Swapping the ends reverses the direction: on a track from 100 to 300, a pointer at 150
        // gives 0.75 here and 0.25 left to right.
        case FillDirection::RightToLeft: return Mathf::InverseLerp(r.xMax(), r.xMin(), p.x);
        case FillDirection::BottomToTop: return Mathf::InverseLerp(r.yMin(), r.yMax(), p.y);
        case FillDirection::TopToBottom: return Mathf::InverseLerp(r.yMax(), r.yMin(), p.y);
    }
    return _value;
}

void UISlider::OnPress(bool isPressed) {
    if (isPressed) Set(ValueAt(UIEventSystem::lastEventPosition()));
}

void UISlider::OnDrag(Vector2) { Set(ValueAt(UIEventSystem::lastEventPosition())); }

void UISlider::ShowValue() {
    bool horizontal = fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
    if (UIWidget* fg = foregroundWidget.get()) {
        // Measured once, before the first resize, since later sizes are already scaled. A full
        // length of 200 at value 0.25 shows as 50.
        if (_fullForeground < 0) _fullForeground = horizontal ? fg->width() : fg->height();
        int size = static_cast<int>(std::lround(_fullForeground * _value));
        if (horizontal)
            fg->SetDimensions(size, fg->height());
        else
            fg->SetDimensions(fg->width(), size);
    }
    UIWidget* t = track();
    Transform* th = thumb.get();
    if (!t || !th) return;
    Rect r = t->worldRect();
    // Only the coordinate along the track changes; the thumb keeps its others.
    Vector3 pos = th->position();
    switch (fillDirection) {
        case FillDirection::LeftToRight: pos.x = Mathf::Lerp(r.xMin(), r.xMax(), _value); break;
        case FillDirection::RightToLeft: pos.x = Mathf::Lerp(r.xMax(), r.xMin(), _value); break;
        case FillDirection::BottomToTop: pos.y = Mathf::Lerp(r.yMin(), r.yMax(), _value); break;
        case FillDirection::TopToBottom: pos.y = Mathf::Lerp(r.yMax(), r.yMin(), _value); break;
    }
    th->SetPosition(pos);
}
