/*
 * Moves the object along a straight line between two points, with `worldSpace` deciding which
 * position is both read and written.
 */
#include "platform/ui/TweenPosition.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(TweenPosition)

void TweenPosition::Reflect(Reflector& r) {
    UITweener::Reflect(r);
    r.Field("from", from);
    r.Field("to", to);
    r.Field("worldSpace", worldSpace);
}

Vector3 TweenPosition::value() const { return worldSpace ? transform()->position() : transform()->localPosition(); }

void TweenPosition::SetValue(const Vector3& v) {
    if (worldSpace)
        transform()->SetPosition(v);
    else
        transform()->SetLocalPosition(v);
}

void TweenPosition::OnUpdate(float factor, bool) {
    // From x 100 to 300, a factor of 0.5 gives 200.
    SetValue(from + (to - from) * factor);
}

TweenPosition* TweenPosition::Begin(GameObject* go, float duration, const Vector3& pos) {
    if (!go) return nullptr;
    auto* tw = go->GetComponent<TweenPosition>();
    if (!tw) tw = go->AddComponent<TweenPosition>();
    // Must come before value(), which reads this flag: a reused tween left in world space would
    // otherwise supply a world position as the local start.
    tw->worldSpace = false;
    tw->from = tw->value();
    tw->to = pos;
    Restart(tw, duration);
    return tw;
}
