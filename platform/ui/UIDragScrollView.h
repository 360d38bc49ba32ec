#pragma once
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIPressHandler.h"
#include "platform/ui/IUIScrollHandler.h"

class UIScrollView;

// Put on a list item (with a raycast-target widget) so that pressing,
// dragging and turning the wheel over it scroll its list. `scrollView` is the
// nearest scroll view above when left empty. A drag that sets off across the
// list's direction (out of a menu) does not scroll it. Disabling it mid-drag
// stops forwarding and puts the list back, still, where the press found it
// (menu tiles do this once they spawn: a drag that left the list never
// scrolled it).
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
    bool _decided = false;  // whether this press scrolls is known
    bool _across = false;   // this press set off across the list: it does not scroll
    Vector2 _pressAmount;   // the list's drag amount at the press
};
