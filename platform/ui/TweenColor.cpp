/*
 * Blends the widget's colour between two ends for each factor passed to OnUpdate. The widget is
 * looked up on each access; without one, reads give white and writes are dropped.
 */
#include "platform/ui/TweenColor.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIWidget.h"

SKARVO_DEFINE_TYPE(TweenColor)

void TweenColor::Reflect(Reflector& r) {
    UITweener::Reflect(r);
    r.Field("from", from);
    r.Field("to", to);
}

UIWidget* TweenColor::target() const { return gameObject()->GetComponent<UIWidget>(); }

Color TweenColor::value() const {
    UIWidget* w = target();
    return w ? w->color : Color::white();
}

void TweenColor::SetValue(const Color& c) {
    if (UIWidget* w = target()) w->color = c;
}

void TweenColor::OnUpdate(float factor, bool) { SetValue(Color::Lerp(from, to, factor)); }

TweenColor* TweenColor::Begin(GameObject* go, float duration, const Color& color) {
    if (!go) return nullptr;
    auto* tw = go->GetComponent<TweenColor>();
    if (!tw) tw = go->AddComponent<TweenColor>();
    // Taken from the widget, not from the old `from`, so reusing a half-finished tween continues
    // from the colour on show.
    tw->from = tw->value();
    tw->to = color;
    Restart(tw, duration);
    return tw;
}
