#pragma once
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIClickHandler.h"

class UIWidget;

// An on/off switch, flipped by a click. Toggles sharing a non-zero group are
// exclusive: switching one on switches the others off, and a click on the
// one that is on keeps it on unless optionCanBeNone. activeSprite (if set)
// is shown only while the toggle is on. onChange carries the new value.
class UIToggle : public Component, public IUIClickHandler {
    SKARVO_TYPE(UIToggle, Component)

public:
    int32_t group = 0;
    Ref<UIWidget> activeSprite;
    bool startsActive = false;
    bool optionCanBeNone = false;
    Event<bool> onChange;

    void Reflect(Reflector& r) override;
    // The first value is startsActive unless code set one before.
    void Start() override;
    void OnClick() override;

    bool value() const { return _value; }
    void SetValue(bool on) { Set(on, true); }
    // Changes the value; raises onChange (when it changed) only with notify.
    void Set(bool on, bool notify = true);

    // The toggle whose onChange is being raised, else null.
    static UIToggle* current() { return _current; }
    // The toggle of `group` that is on, or null.
    static UIToggle* GetActiveToggle(int32_t group);

private:
    void ShowState();
    bool _value = false;
    bool _initialized = false;
    static inline UIToggle* _current = nullptr;
};
