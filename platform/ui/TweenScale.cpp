/*
 * Interpolates the transform's local scale, each axis on its own, for each factor passed to
 * OnUpdate.
 */
#include "platform/ui/TweenScale.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(TweenScale)

void TweenScale::Reflect(Reflector& r) {
    UITweener::Reflect(r);
    r.Field("from", from);
    r.Field("to", to);
}

Vector3 TweenScale::value() const { return transform()->localScale(); }

void TweenScale::SetValue(const Vector3& v) { transform()->SetLocalScale(v); }

void TweenScale::OnUpdate(float factor, bool) { SetValue(from + (to - from) * factor); }

TweenScale* TweenScale::Begin(GameObject* go, float duration, const Vector3& scale) {
    if (!go) return nullptr;
    auto* tw = go->GetComponent<TweenScale>();
    if (!tw) tw = go->AddComponent<TweenScale>();
    // Reads the present scale before the restart, so a reused tween carries on from the size it
    // had reached.
    tw->from = tw->value();
    tw->to = scale;
    Restart(tw, duration);
    return tw;
}
