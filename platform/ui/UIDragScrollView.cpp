/*
 * Forwards presses, drags and wheel turns to a scroll view, found among the parents when none is
 * set. A press records the list's drag amount, and its first drag decides once whether the rest of
 * the gesture scrolls. Disabling mid-press ends the press on the list and restores that amount.
 */
#include "platform/ui/UIDragScrollView.h"

#include <cmath>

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
    if (!_pressing) return;
    _pressing = false;
    if (UIScrollView* sv = scrollView.get()) {
        sv->Press(false);
        // Restored after the release, so that amount is the last thing the list is told.
        sv->SetDragAmount(_pressAmount.x, _pressAmount.y);
    }
}

void UIDragScrollView::OnPress(bool pressed) {
    UIScrollView* sv = target();
    if (!sv) return;
    // OnDisable may already have ended this press, so its late release must not reach the list.
    if (!pressed && !_pressing) return;
    _pressing = pressed;
    if (pressed) {
        _decided = false;
        _across = false;
        _pressAmount = sv->dragAmount();
    }
    sv->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    UIScrollView* sv = target();
    if (!sv) return;
    if (!_pressing) {  // the press went elsewhere first (the handler was enabled mid-press)
        _pressing = true;
        _decided = true;
        _across = false;
        _pressAmount = sv->dragAmount();
        sv->Press(true);
    }
    if (!_decided) {
        // The first drag carries the whole way from the press.
        _decided = true;
        const float along = sv->movement == UIScrollView::Movement::Horizontal ? delta.x : delta.y;
        const float across = sv->movement == UIScrollView::Movement::Horizontal ? delta.y : delta.x;
        // In a vertical list a first delta of (30, 10) gives across 30, along 10: no scrolling
        // until the next press. A tie scrolls.
        _across = sv->movement != UIScrollView::Movement::Unrestricted && std::fabs(across) > std::fabs(along);
    }
    if (!_across) sv->Drag(delta);
}

void UIDragScrollView::OnScroll(float delta) {
    if (UIScrollView* sv = target()) sv->Scroll(delta);
}
