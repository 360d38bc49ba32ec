#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"
#include "platform/ui/IUIHoverHandler.h"
#include "platform/ui/IUIPressHandler.h"

class GameObject;

// Plays every tween of `tweenGroup` on the target object (its own object
// unless set; with includeChildren also those below it), on the pointer
// event chosen by `trigger` or when Play is called. onFinished is raised once
// all the tweens it started have finished (at once when there are none).
class UIPlayTween : public Component, public IUIClickHandler, public IUIHoverHandler, public IUIPressHandler {
    SKARVO_TYPE(UIPlayTween, Component)

public:
    enum class Trigger : int32_t {
        OnClick = 0, OnHover = 1, OnPress = 2, OnHoverTrue = 3, OnHoverFalse = 4,
        OnPressTrue = 5, OnPressFalse = 6, Manual = 7
    };
    enum class Direction : int32_t { Reverse = -1, Toggle = 0, Forward = 1 };
    enum class EnableCondition : int32_t { DoNothing = 0, EnableThenPlay = 1 };
    enum class DisableCondition : int32_t { DisableAfterReverse = -1, DoNotDisable = 0, DisableAfterForward = 1 };

    Ref<GameObject> tweenTarget;
    int32_t tweenGroup = 0;
    Trigger trigger = Trigger::OnClick;
    Direction playDirection = Direction::Forward;
    bool resetOnPlay = false;
    bool includeChildren = false;
    EnableCondition ifDisabledOnPlay = EnableCondition::DoNothing;
    DisableCondition disableWhenFinished = DisableCondition::DoNotDisable;
    Event<> onFinished;

    void Reflect(Reflector& r) override;

    void OnClick() override;
    void OnHover(bool isOver) override;
    void OnPress(bool isPressed) override;

    // Plays forward (true) or in reverse, as turned by playDirection.
    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // The tweens a Play would start now.
    int CountTweens() const;

private:
    void OneFinished(int generation);
    void AllFinished();

    int _generation = 0;
    int _active = 0;
    bool _lastForward = true;
};
