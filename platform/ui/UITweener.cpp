/*
 * Advances a factor each frame and passes its eased value to the derived class through OnUpdate.
 * Update uses up the delay, moves the factor and lets the style decide what happens past either
 * end. The stored factor stays linear and easing is applied only in Sample, so turning around
 * midway continues from the same point.
 */
#include "platform/ui/UITweener.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Time.h"

SKARVO_DEFINE_TYPE(UITweener)

void UITweener::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("method", method);
    r.Field("style", style);
    r.Field("delay", delay);
    r.Field("duration", duration);
    r.Field("tweenGroup", tweenGroup);
    r.Field("onFinished", onFinished);
    r.Method("PlayForward", &UITweener::PlayForward);
    r.Method("PlayReverse", &UITweener::PlayReverse);
    r.Method("Toggle", &UITweener::Toggle);
    r.Method("ResetToBeginning", &UITweener::ResetToBeginning);
}

void UITweener::OnEnable() { _delayLeft = delay; }

void UITweener::SetTweenFactor(float f) { _factor = Mathf::Clamp01(f); }

// The factor is kept, so playing in reverse halfway through runs back from there.
void UITweener::Play(bool forward) {
    _direction = forward ? 1 : -1;
    _delayLeft = delay;
    SetEnabled(true);
}

void UITweener::Toggle() { Play(_direction < 0); }

void UITweener::ResetToBeginning() {
    _factor = _direction < 0 ? 1.0f : 0.0f;
    _delayLeft = delay;
    Sample(_factor, false);
}

namespace {
float Ease(UITweener::Method m, float t) {
    switch (m) {
        case UITweener::Method::Linear: return t;
        case UITweener::Method::EaseIn: return 1 - std::cos(t * Mathf::PI * 0.5f);
        case UITweener::Method::EaseOut: return std::sin(t * Mathf::PI * 0.5f);
        // Slow at both ends: t = 0.25 gives about 0.09, and 0.5 stays 0.5.
        case UITweener::Method::EaseInOut: return t - std::sin(t * Mathf::PI * 2) / (Mathf::PI * 2);
    }
    return t;
}
}  // namespace

void UITweener::Sample(float factor, bool isFinished) { OnUpdate(Ease(method, Mathf::Clamp01(factor)), isFinished); }

void UITweener::Update() {
    float dt = Time::deltaTime();
    if (_delayLeft > 0) {
        _delayLeft -= dt;
        if (_delayLeft > 0) return;
        // With 0.010 s of delay left and a frame of 0.016 s, the tween advances by 0.006 s.
        dt = -_delayLeft;  // the part of the frame after the delay
        _delayLeft = 0;
    }
    float step = duration > 0 ? dt / duration : 1.0f;
    _factor += step * _direction;
    switch (style) {
        case Style::Once:
            if (_factor >= 1 || _factor <= 0) {
                _factor = Mathf::Clamp01(_factor);
                Finish();
                return;
            }
            break;
        case Style::Loop:
            // Keeps the overshoot so the pace stays even: 1.25 becomes 0.25, and in reverse -0.25
            // becomes 0.75.
            if (_factor > 1) _factor -= std::floor(_factor);
            if (_factor < 0) _factor += std::ceil(-_factor);
            break;
        case Style::PingPong:
            if (_factor > 1) {
                // Reflects the overshoot, 1.2 becoming 0.8. The clamp below covers a step so long
                // that the reflection lands outside 0 to 1.
                _factor = 1 - (_factor - 1);
                _direction = -1;
            } else if (_factor < 0) {
                _factor = -_factor;
                _direction = 1;
            }
            _factor = Mathf::Clamp01(_factor);
            break;
    }
    Sample(_factor, false);
}

void UITweener::Finish() {
    Sample(_factor, true);
    // Disabled before the callbacks run, so one that calls Play leaves the tween running.
    SetEnabled(false);
    UITweener* previous = _current;
    _current = this;
    onFinished.Invoke();
    std::vector<std::function<void()>> shots;
    // Taken out first, so a one-shot that adds another does not alter the list being walked; the
    // new one waits for the next finish.
    shots.swap(_oneShots);
    for (auto& fn : shots) fn();
    _current = previous;
}

// Listeners are removed on each restart, so callers must add theirs afterwards. One-shots stay
// queued.
void UITweener::Restart(UITweener* tween, float duration) {
    tween->duration = duration;
    tween->delay = 0;
    tween->style = Style::Once;
    tween->_factor = 0;
    tween->_direction = 1;
    tween->onFinished.RemoveAllListeners();
    // The end value is applied directly instead of through Finish, so no callback runs in this
    // case.
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->SetEnabled(false);
        return;
    }
    tween->SetEnabled(true);
    tween->_delayLeft = 0;
}
