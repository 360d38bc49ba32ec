#pragma once
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIPressHandler.h"
#include "platform/ui/IUIScrollHandler.h"

class Transform;
class UIScrollView;

// On a list item: pressing and dragging it scroll its list, the mouse wheel
// over it does not. The list is the nearest scroll view above unless set.
class UIDragScrollViewConstrained : public Component,
                                    public IUIPressHandler,
                                    public IUIDragHandler,
                                    public IUIScrollHandler {
    SKARVO_TYPE(UIDragScrollViewConstrained, Component)

public:
    Ref<UIScrollView> scrollView;

    void OnEnable() override;
    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;
    void OnScroll(float delta) override {}
    void OnPan(Vector2 delta);

    void Reflect(Reflector& r) override;

private:
    void FindScrollView();
    bool Usable() const;

    Ref<UIScrollView> draggablePanel;  // the setting's older name
    Ref<Transform> mTrans;
    Ref<UIScrollView> mScroll;
    bool mAutoFind = false;
    bool mStarted = false;
};
