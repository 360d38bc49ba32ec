#pragma once
#include "platform/math/Vector3.h"
#include "platform/ui/UITweener.h"

// Scales its object from `from` to `to` (local scale).
class TweenScale : public UITweener {
    SKARVO_TYPE(TweenScale, UITweener)

public:
    Vector3 from{1, 1, 1};
    Vector3 to{1, 1, 1};

    void Reflect(Reflector& r) override;
    Vector3 value() const;
    void SetValue(const Vector3& v);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // Animates `go`'s local scale from what it is to `scale` (see TweenPosition::Begin).
    static TweenScale* Begin(GameObject* go, float duration, const Vector3& scale);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};
