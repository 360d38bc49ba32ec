#pragma once
#include "platform/ui/UITweener.h"

class UIRect;

// Fades the widget or panel on its object from `from` to `to`.
class TweenAlpha : public UITweener {
    SKARVO_TYPE(TweenAlpha, UITweener)

public:
    float from = 1;
    float to = 1;

    void Reflect(Reflector& r) override;
    float value() const;
    void SetValue(float alpha);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // Fades `go`'s widget or panel from its alpha to `alpha` (see TweenPosition::Begin).
    static TweenAlpha* Begin(GameObject* go, float duration, float alpha);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    UIRect* target() const;
};
