#pragma once
#include <cstdint>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIPressHandler.h"

class UIWidget;

// A value from 0 to 1 set by pressing or dragging anywhere on the track (the
// widget on the slider's own object) or on the thumb (a child without
// handlers of its own, so its events reach the slider). The foreground
// widget is sized to the value along the fill direction and the thumb placed
// at it (give the foreground its pivot at the start of the fill). numberOfSteps > 1
// snaps the value to that many evenly spaced values.
class UISlider : public Component, public IUIPressHandler, public IUIDragHandler {
    SKARVO_TYPE(UISlider, Component)

public:
    enum class FillDirection : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<UIWidget> foregroundWidget;
    Ref<Transform> thumb;
    FillDirection fillDirection = FillDirection::LeftToRight;
    int32_t numberOfSteps = 0;
    Event<float> onChange;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnPress(bool isPressed) override;
    void OnDrag(Vector2 delta) override;

    float value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    // Changes the value; raises onChange (when it changed) only with notify.
    void Set(float v, bool notify = true);
    // The value the slider would take for a pointer at `screenPos`.
    float ValueAt(Vector2 screenPos) const;

    // The slider whose onChange is being raised, else null.
    static UISlider* current() { return _current; }

private:
    UIWidget* track() const;
    void ShowValue();
    float Snap(float v) const;

    float _value = 1;
    int32_t _fullForeground = -1;  // the foreground's size along the fill at value 1
    static inline UISlider* _current = nullptr;
};
