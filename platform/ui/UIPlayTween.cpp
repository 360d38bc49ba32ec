/*
 * Starts a group of tweens and reports once when the last of them ends. The pointer handlers check
 * the trigger and call Play, which gives each started tween a one-shot callback stamped with the
 * current generation. OneFinished counts these down, and AllFinished raises the event and may
 * deactivate the target. A newer Play raises the generation, so callbacks left over from an
 * earlier run are ignored.
 */
#include "platform/ui/UIPlayTween.h"

#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UITweener.h"

SKARVO_DEFINE_TYPE(UIPlayTween)

void UIPlayTween::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("tweenTarget", tweenTarget);
    r.Field("tweenGroup", tweenGroup);
    r.Field("trigger", trigger);
    r.Field("playDirection", playDirection);
    r.Field("resetOnPlay", resetOnPlay);
    r.Field("includeChildren", includeChildren);
    r.Field("ifDisabledOnPlay", ifDisabledOnPlay);
    r.Field("disableWhenFinished", disableWhenFinished);
    r.Field("onFinished", onFinished);
    r.Method("Play", &UIPlayTween::Play);
    r.Method("PlayForward", &UIPlayTween::PlayForward);
    r.Method("PlayReverse", &UIPlayTween::PlayReverse);
}

void UIPlayTween::OnClick() {
    if (trigger == Trigger::OnClick) Play(true);
}

void UIPlayTween::OnHover(bool isOver) {
    // The hover state doubles as the direction: with OnHover, entering plays forward and leaving
    // plays in reverse, before playDirection is applied.
    if (trigger == Trigger::OnHover || (trigger == Trigger::OnHoverTrue && isOver) ||
        (trigger == Trigger::OnHoverFalse && !isOver))
        Play(isOver);
}

void UIPlayTween::OnPress(bool isPressed) {
    if (trigger == Trigger::OnPress || (trigger == Trigger::OnPressTrue && isPressed) ||
        (trigger == Trigger::OnPressFalse && !isPressed))
        Play(isPressed);
}

namespace {
std::vector<UITweener*> TweensOf(GameObject* go, bool children, int group) {
    std::vector<UITweener*> all = children ? go->GetComponentsInChildren<UITweener>(true) : go->GetComponents<UITweener>();
    std::vector<UITweener*> out;
    for (UITweener* t : all)
        if (t->tweenGroup == group) out.push_back(t);
    return out;
}
}  // namespace

int UIPlayTween::CountTweens() const {
    GameObject* go = tweenTarget ? tweenTarget.get() : gameObject();
    return go ? static_cast<int>(TweensOf(go, includeChildren, tweenGroup).size()) : 0;
}

void UIPlayTween::Play(bool forward) {
    GameObject* go = tweenTarget ? tweenTarget.get() : gameObject();
    if (!go) return;
    if (!go->activeInHierarchy()) {
        if (ifDisabledOnPlay != EnableCondition::EnableThenPlay) return;
        go->SetActive(true);
        if (!go->activeInHierarchy()) return;  // a parent is inactive
    }
    // playDirection acts as a sign: Reverse with forward == false gives 1, so the tweens run
    // forward. Toggle stays 0 either way.
    int dir = forward ? static_cast<int>(playDirection) : -static_cast<int>(playDirection);
    std::vector<UITweener*> tweens = TweensOf(go, includeChildren, tweenGroup);
    int generation = ++_generation;
    _active = 0;
    Ref<UIPlayTween> self(this);
    UITweener* first = nullptr;
    for (UITweener* tw : tweens) {
        if (!tw->gameObject()->activeInHierarchy()) continue;  // would never finish
        if (!first) first = tw;
        if (dir == 0) {
            tw->Toggle();
        } else {
            tw->Play(dir > 0);
            // Toggling skips this, so resetOnPlay matters only for a directed play.
            if (resetOnPlay) tw->ResetToBeginning();
        }
        ++_active;
        tw->AddOneShot([self, generation] {
            // The reference is looked up when the tween ends, since this component may be gone by
            // then.
            if (UIPlayTween* p = self.get()) p->OneFinished(generation);
        });
    }
    // When toggling, the first started tween speaks for the whole group; if none started, the run
    // counts as reverse.
    _lastForward = dir == 0 ? (first && first->direction() > 0) : dir > 0;
    if (_active == 0) AllFinished();
}

void UIPlayTween::OneFinished(int generation) {
    if (generation != _generation || _active <= 0) return;
    if (--_active == 0) AllFinished();
}

void UIPlayTween::AllFinished() {
    GameObject* go = tweenTarget ? tweenTarget.get() : gameObject();
    // Decided before the event, because a listener may call Play and change _lastForward.
    bool disable = (disableWhenFinished == DisableCondition::DisableAfterForward && _lastForward) ||
                   (disableWhenFinished == DisableCondition::DisableAfterReverse && !_lastForward);
    onFinished.Invoke();
    if (disable && go) go->SetActive(false);
}
