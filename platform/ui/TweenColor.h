#pragma once
#include "platform/math/Color.h"
#include "platform/ui/UITweener.h"

class UIWidget;

// Changes the colour (alpha included) of the widget on its object from `from` to `to`.
class TweenColor : public UITweener {
    SKARVO_TYPE(TweenColor, UITweener)

public:
    Color from = Color::white();
    Color to = Color::white();

    void Reflect(Reflector& r) override;
    Color value() const;
    void SetValue(const Color& c);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    // Animates `go`'s widget colour from what it is to `color` (see TweenPosition::Begin).
    static TweenColor* Begin(GameObject* go, float duration, const Color& color);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    UIWidget* target() const;
};
