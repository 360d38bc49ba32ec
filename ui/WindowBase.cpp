#include "ui/WindowBase.h"

#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIPlayTween.h"

SKARVO_DEFINE_TYPE(WindowBase)

namespace {
Ref<WindowBase>& Current() {
    static Ref<WindowBase> current;
    return current;
}
Event<WindowBase*>& Changed() {
    static Event<WindowBase*> event;
    return event;
}
const bool g_resetHook = [] {
    World::AddResetHook([] {
        Current().Reset();
        Changed().RemoveAllListeners();
    });
    return true;
}();
}  // namespace

WindowBase* WindowBase::current() {
    return Current().get();
}

Event<WindowBase*>& WindowBase::onChange() {
    return Changed();
}

void WindowBase::SetCurrent(WindowBase* window) {
    if (Current().get() == window) return;
    Current() = window;
    Changed().Invoke(window);
}

void WindowBase::Start() {
    Close();
}

void WindowBase::Toggle() {
    if (open())
        Close();
    else
        Open();
}

void WindowBase::Open() {
    if (WindowBase* was = current()) was->Close();
    if (UIPlayTween* t = tweener.get()) t->Play(true);
    SetCurrent(this);
    onOpen.Invoke();
}

void WindowBase::Close() {
    if (open()) SetCurrent(nullptr);
    if (UIPlayTween* t = tweener.get()) t->Play(false);
}

void WindowBase::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("tweener", tweener);
    r.Field("onOpen", onOpen);
    r.Method("Open", &WindowBase::Open);
    r.Method("Close", &WindowBase::Close);
    r.Method("Toggle", &WindowBase::Toggle);
}
