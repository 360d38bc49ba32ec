#pragma once
#include "platform/math/Vector3.h"
#include "platform/ui/UITweener.h"

// Moves its object from `from` to `to` (local position, or world position in pixels with worldSpace).
class TweenPosition : public UITweener {
    SKARVO_TYPE(TweenPosition, UITweener)

public:
    Vector3 from;
    Vector3 to;
    bool worldSpace = false;

    void Reflect(Reflector& r) override;
    Vector3 value() const;
    void SetValue(const Vector3& v);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // Animates `go`'s local position from where it is to `pos` over `duration`
    // seconds, reusing the object's TweenPosition (its run-time onFinished
    // listeners are dropped) or adding one.
    static TweenPosition* Begin(GameObject* go, float duration, const Vector3& pos);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};
