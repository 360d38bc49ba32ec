#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

class GameObject;

// Base of the animations: a factor from 0 (start) to 1 (end) advanced by the
// frame time over `duration` seconds after `delay`, forward or in reverse.
// A tween plays while it is enabled: Play enables it, and a Once tween
// disables itself when it reaches its end (1 forward, 0 in reverse), after
// applying the end value, then raises onFinished. Loop starts over at the
// end; PingPong turns around. An authored tween that starts enabled plays
// forward once its object is active.
class UITweener : public Component {
    SKARVO_TYPE(UITweener, Component)

public:
    enum class Style : int32_t { Once = 0, Loop = 1, PingPong = 2 };
    enum class Method : int32_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3 };

    Method method = Method::Linear;
    Style style = Style::Once;
    float delay = 0;
    float duration = 1;
    int32_t tweenGroup = 0;
    Event<> onFinished;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void Update() override;

    float tweenFactor() const { return _factor; }
    void SetTweenFactor(float f);
    // +1 while playing forward, -1 in reverse.
    int direction() const { return _direction; }

    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Turns the direction around and plays.
    void Toggle();
    // Back to the start of the current direction (0 forward, 1 in reverse) without playing.
    void ResetToBeginning();
    // Applies the value at `factor` (0..1 before easing).
    void Sample(float factor, bool isFinished);

    // Called once, after onFinished, the next time this tween finishes (then forgotten).
    void AddOneShot(std::function<void()> fn) { _oneShots.push_back(std::move(fn)); }

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    // The tween whose onFinished is being raised, else null.
    static UITweener* current() { return _current; }

protected:
    // Applies the eased factor to the animated property.
    virtual void OnUpdate(float factor, bool isFinished) = 0;
    // Shared by the Begin helpers of the tweens: configure and start from the current value.
    static void Restart(UITweener* tween, float duration);

private:
    void Finish();

    float _factor = 0;
    int _direction = 1;
    float _delayLeft = 0;
    std::vector<std::function<void()>> _oneShots;
    static inline UITweener* _current = nullptr;
};
