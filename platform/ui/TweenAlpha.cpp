/*
 * Fades by writing an interpolated alpha to the object's UIRect whenever OnUpdate is called with a
 * factor. The UIRect is looked up on each access, so no pointer is kept; without one, writes do
 * nothing and reads give 1.
 */
#include "platform/ui/TweenAlpha.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"
#include "platform/ui/UIRect.h"

SKARVO_DEFINE_TYPE(TweenAlpha)

void TweenAlpha::Reflect(Reflector& r) {
    UITweener::Reflect(r);
    r.Field("from", from);
    r.Field("to", to);
}

UIRect* TweenAlpha::target() const { return gameObject()->GetComponent<UIRect>(); }

float TweenAlpha::value() const {
    UIRect* t = target();
    return t ? t->GetAlpha() : 1.0f;
}

void TweenAlpha::SetValue(float alpha) {
    if (UIRect* t = target()) t->SetAlpha(alpha);
}

// Going from 1 to 0, a factor of 0.25 gives 0.75.
void TweenAlpha::OnUpdate(float factor, bool) { SetValue(from + (to - from) * factor); }

TweenAlpha* TweenAlpha::Begin(GameObject* go, float duration, float alpha) {
    if (!go) return nullptr;
    if (!go->GetComponent<UIRect>()) Log::Warning("TweenAlpha needs a widget or panel on the object", go);
    auto* tw = go->GetComponent<TweenAlpha>();
    if (!tw) tw = go->AddComponent<TweenAlpha>();
    // Starts at the present alpha, so a fade begun midway through another does not jump.
    tw->from = tw->value();
    tw->to = alpha;
    Restart(tw, duration);
    return tw;
}
