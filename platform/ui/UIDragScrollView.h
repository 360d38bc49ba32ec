#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIPressHandler.h"
#include "platform/ui/IUIScrollHandler.h"

class UIScrollView;

// Put on a list item (with a raycast-target widget) so that pressing,
// dragging and turning the wheel over it scroll its list. `scrollView` is the
// nearest scroll view above when left empty. Disabling it mid-drag releases
// the list and stops forwarding (menu tiles do this once they spawn).
class UIDragScrollView : public Component, public IUIPressHandler, public IUIDragHandler, public IUIScrollHandler {
    SKARVO_TYPE(UIDragScrollView, Component)

public:
    Ref<UIScrollView> scrollView;

    void Reflect(Reflector& r) override;
    void Start() override;
    void OnDisable() override;

    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;
    void OnScroll(float delta) override;

    UIScrollView* target();

private:
    bool _pressing = false;
};
