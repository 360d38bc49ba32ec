#include "ui/WindowBase.h"

#include "core/Game.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UIInput.h"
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
// The escape handler of the open window, 0 while none is registered.
int& EscapeHandler() {
    static int id = 0;
    return id;
}
const bool g_resetHook = [] {
    World::AddResetHook([] {
        Current().Reset();
        Changed().RemoveAllListeners();
        EscapeHandler() = 0;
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
    // Registered when the window opens, so it is newer than the selection's
    // handler and anything else that was there before: Escape closes it first.
    using StandardConfigurator::Game;
    Game::RemoveEscapeHandler(EscapeHandler());
    EscapeHandler() = 0;
    if (window && window->ClosesOnEscape())
        EscapeHandler() = Game::AddEscapeHandler([] {
            WindowBase* open = current();
            if (!open) return false;
            open->Close();
            return true;
        });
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
    // A field of a hidden window must not go on taking keys (Escape closes with no press elsewhere).
    if (UIInput* field = UIInput::selection(); field && field->transform()->IsChildOf(transform()))
        field->RemoveFocus();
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
