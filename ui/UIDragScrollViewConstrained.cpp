/*
 * Forwards press, drag and pan input to mScroll, the working copy of the scrollView setting.
 * FindScrollView sets that copy, from the setting or from the nearest scroll view above. While
 * mAutoFind is on, the search runs again on enable and after each forwarded release.
 */
#include "ui/UIDragScrollViewConstrained.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIScrollView.h"

SKARVO_DEFINE_TYPE(UIDragScrollViewConstrained)

void UIDragScrollViewConstrained::OnEnable() {
    mTrans = transform();
    if (!scrollView && draggablePanel) {
        scrollView = draggablePanel;
        draggablePanel = nullptr;
    }
    if (mStarted && (mAutoFind || !mScroll)) FindScrollView();
}

void UIDragScrollViewConstrained::Start() {
    mStarted = true;
    FindScrollView();
}

void UIDragScrollViewConstrained::FindScrollView() {
    UIScrollView* nearest = gameObject()->GetComponentInParent<UIScrollView>();
    // A list that was set and is not the nearest one is kept, and mAutoFind stays off.
    if (!scrollView || (mAutoFind && nearest != scrollView.get())) {
        scrollView = nearest;
        mAutoFind = true;
    } else if (scrollView.get() == nearest) {
        mAutoFind = true;
    }
    mScroll = scrollView;
}

bool UIDragScrollViewConstrained::Usable() const {
    return mScroll && gameObject()->activeInHierarchy();
}

void UIDragScrollViewConstrained::OnPress(bool pressed) {
    // A list assigned since the last search wins; clearing the flag keeps the release below from
    // replacing it.
    if (mAutoFind && mScroll.get() != scrollView.get()) {
        mScroll = scrollView;
        mAutoFind = false;
    }
    if (!Usable() || !enabled()) return;
    mScroll->Press(pressed);
    if (!pressed && mAutoFind) FindScrollView();
}

void UIDragScrollViewConstrained::OnDrag(Vector2 delta) {
    if (Usable()) mScroll->Drag(delta);
}

void UIDragScrollViewConstrained::OnPan(Vector2 delta) {
    if (Usable()) mScroll->OnPan(delta);
}

void UIDragScrollViewConstrained::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("scrollView", scrollView);
    r.Field("draggablePanel", draggablePanel);
}
