/*
 * Forwards press, drag and wheel events to a scroll view, looked up among the parents and then
 * remembered. The _pressing flag tracks whether the list is currently held by this component, so
 * that presses and releases stay paired.
 */
#include "platform/ui/UIDragScrollView.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/UIScrollView.h"

SKARVO_DEFINE_TYPE(UIDragScrollView)

void UIDragScrollView::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("scrollView", scrollView);
}

UIScrollView* UIDragScrollView::target() {
    if (!scrollView) scrollView = gameObject()->GetComponentInParent<UIScrollView>();
    return scrollView.get();
}

void UIDragScrollView::Start() { target(); }

void UIDragScrollView::OnDisable() {
    // Uses the remembered view without a new search, and clears the flag first so the release is
    // sent once.
    if (!_pressing) return;
    _pressing = false;
    if (UIScrollView* sv = scrollView.get()) sv->Press(false);
}

void UIDragScrollView::OnPress(bool pressed) {
    UIScrollView* sv = target();
    if (!sv) return;
    // A release is dropped when no press was forwarded or OnDisable has already released the list.
    if (!pressed && !_pressing) return;
    _pressing = pressed;
    sv->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    UIScrollView* sv = target();
    if (!sv) return;
    if (!_pressing) {  // the press went elsewhere first (the handler was enabled mid-press)
        _pressing = true;
        sv->Press(true);
    }
    sv->Drag(delta);
}

void UIDragScrollView::OnScroll(float delta) {
    if (UIScrollView* sv = target()) sv->Scroll(delta);
}
