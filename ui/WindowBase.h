#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

class UIPlayTween;

// A panel that animates in and out; at most one window is open at a time.
// Every window closes itself when it starts.
class WindowBase : public Component {
    SKARVO_TYPE(WindowBase, Component)

public:
    // The one open window, or null.
    static WindowBase* current();
    // Raised whenever `current` changes, with the new value.
    static Event<WindowBase*>& onChange();

    // Plays the show animation forward and the hide animation in reverse.
    Ref<UIPlayTween> tweener;
    Event<> onOpen;

    bool open() const { return current() == this; }
    // Whether Escape closes the window while it is open; a step the start-up
    // flow cannot go on without says no.
    virtual bool ClosesOnEscape() const { return true; }

    void Start() override;
    virtual void Toggle();
    virtual void Open();
    virtual void Close();

    void Reflect(Reflector& r) override;

protected:
    static void SetCurrent(WindowBase* window);
};
