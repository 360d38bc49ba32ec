/*
 * Controls the bar in two separate ways: Show and Hide set the widget's alpha, while window and AR
 * changes play the slide tween. Both kinds of change end in OnChanged, which holds the rule for
 * the direction.
 */
#include "ui/TovikNav.h"

#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIPlayTween.h"
#include "platform/ui/UIRect.h"
#include "ui/WindowBase.h"

SKARVO_DEFINE_TYPE(TovikNav)

std::function<bool()> TovikNav::arOn;

namespace {
const bool g_resetHook = (World::AddResetHook([] { TovikNav::arOn = nullptr; }), true);
}  // namespace

TovikNav* TovikNav::instance() {
    return ClassInstance<TovikNav>::get();
}

// The listener is added here rather than on activation, since the object is made inactive at once.
// It holds a ref and does nothing when that yields null.
void TovikNav::Awake() {
    ClassInstance<TovikNav>::Set(this);
    gameObject()->SetActive(false);
    Ref<TovikNav> self(this);
    _windowListener = WindowBase::onChange().AddListener([self](WindowBase* window) {
        if (TovikNav* nav = self.get()) nav->OnWindowChanged(window);
    });
}

void TovikNav::OnDestroy() {
    WindowBase::onChange().RemoveListener(_windowListener);
}

void TovikNav::Show() {
    _hidden = false;
    if (UIRect* w = widget.get()) w->SetAlpha(1);
}

void TovikNav::Hide() {
    _hidden = true;
    if (UIRect* w = widget.get()) w->SetAlpha(0);
}

void TovikNav::OnChanged(bool arIsOn, WindowBase* window) {
    if (_hidden) return;
    bool listed = false;
    for (const auto& w : whitelist)
        if (w.get() == window) listed = true;
    // A null window means none is open. With AR off, null or a whitelisted window plays the tween
    // forward; with AR on it plays backward whatever the window.
    bool forward = !arIsOn && (!window || listed);
    if (UIPlayTween* t = tweener.get()) t->Play(forward);
}

void TovikNav::OnWindowChanged(WindowBase* window) {
    OnChanged(arOn ? arOn() : false, window);
}

void TovikNav::OnARChanged(bool arIsOn) {
    OnChanged(arIsOn, WindowBase::current());
}

void TovikNav::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("tweener", tweener);
    r.Field("whitelist", whitelist);
    r.Field("widget", widget);
    r.Method("Show", &TovikNav::Show);
    r.Method("Hide", &TovikNav::Hide);
    r.Method("OnARChanged", &TovikNav::OnARChanged);
}
