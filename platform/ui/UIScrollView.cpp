/*
 * Turns drags, wheel turns and scroll bar changes into moves of the content, then lets it coast or
 * spring to rest. Each of these moves goes through MoveLocal, which keeps the object's position
 * and the clip offset in step. Drag builds up _velocity, releasing the press sets _moving, and
 * Update spends the velocity frame by frame while ConstrainOffset tells how far the content is out
 * of place. The scroll bars are then set from the resulting position, with _settingBars up so that
 * this is not taken for user input.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Time.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISlider.h"

SKARVO_DEFINE_TYPE(UIScrollView)

namespace {
constexpr float kSpringRate = 13;   // share of the remaining distance closed per second
constexpr float kRestSpeed = 1;     // pixels per second below which coasting stops
}  // namespace

void UIScrollView::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("movement", movement);
    r.Field("dragEffect", dragEffect);
    r.Field("restrictWithinPanel", restrictWithinPanel);
    r.Field("disableDragIfFits", disableDragIfFits);
    r.Field("dampenStrength", dampenStrength);
    r.Field("scrollWheelFactor", scrollWheelFactor);
    r.Field("horizontalScrollBar", horizontalScrollBar);
    r.Field("verticalScrollBar", verticalScrollBar);
    r.Field("onDragStarted", onDragStarted);
    r.Field("onDragFinished", onDragFinished);
    r.Method("ResetPosition", &UIScrollView::ResetPosition);
}

UIPanel* UIScrollView::panel() const { return gameObject()->GetComponent<UIPanel>(); }

void UIScrollView::Start() {
    // The listeners look this reference up on each call, and their ids are kept so that OnDestroy
    // can remove them.
    Ref<UIScrollView> self(this);
    if (UISlider* h = horizontalScrollBar.get())
        _horizontalListener = h->onChange.AddListener([self](float v) {
            if (UIScrollView* sv = self.get()) sv->OnScrollBar(true, v);
        });
    if (UISlider* v = verticalScrollBar.get())
        _verticalListener = v->onChange.AddListener([self](float value) {
            if (UIScrollView* sv = self.get()) sv->OnScrollBar(false, value);
        });
    UpdateScrollbars(true);
}

void UIScrollView::OnDestroy() {
    if (UISlider* h = horizontalScrollBar.get()) h->onChange.RemoveListener(_horizontalListener);
    if (UISlider* v = verticalScrollBar.get()) v->onChange.RemoveListener(_verticalListener);
}

void UIScrollView::OnScrollBar(bool horizontal, float value) {
    if (_settingBars) return;
    // A bar controls one axis, so the other is read back from the current position and passed on
    // unchanged.
    Vector2 amount = dragAmount();
    if (horizontal)
        SetDragAmount(value, amount.y, false);
    else
        SetDragAmount(amount.x, value, false);
}

Bounds UIScrollView::bounds() const {
    bool any = false;
    Bounds all;
    for (Transform* child : transform()->children()) {
        Bounds b = UIMath::CalculateRelativeWidgetBounds(transform(), child);
        // A child without widgets yields an empty box at the origin. Merging it would stretch the
        // content: a list from -500 to -200 would seem to reach up to 0.
        if (b.size().sqrMagnitude() == 0 && b.center.sqrMagnitude() == 0) continue;  // no widgets there
        if (!any)
            all = b;
        else
            all.Encapsulate(b);
        any = true;
    }
    return all;
}

Vector2 UIScrollView::contentOffset() const {
    UIPanel* p = panel();
    // MoveLocal subtracts each move from clipOffset, so the negated offset is their sum.
    return p ? -p->clipOffset : Vector2();
}

bool UIScrollView::shouldMoveHorizontally() const {
    if (movement == Movement::Vertical) return false;
    UIPanel* p = panel();
    if (!p || !p->clipping) return true;
    // The half unit of slack keeps rounding from making content scrollable: 300.4 in a view of 300
    // still fits.
    return bounds().size().x > p->clipRect.width + 0.5f;
}

bool UIScrollView::shouldMoveVertically() const {
    if (movement == Movement::Horizontal) return false;
    UIPanel* p = panel();
    if (!p || !p->clipping) return true;
    return bounds().size().y > p->clipRect.height + 0.5f;
}

Vector2 UIScrollView::Project(Vector2 v) const {
    if (movement == Movement::Horizontal) v.y = 0;
    if (movement == Movement::Vertical) v.x = 0;
    return v;
}

Vector2 UIScrollView::ToLocal(Vector2 screenDelta) const {
    // Only a direction is converted, without the object's position. On an object scaled by 2, 10
    // screen pixels become 5 local units.
    Vector3 l = transform()->worldToLocalMatrix().MultiplyVector({screenDelta.x, screenDelta.y, 0});
    return {l.x, l.y};
}

void UIScrollView::MoveLocal(Vector2 offset) {
    if (offset.sqrMagnitude() == 0) return;
    Transform* t = transform();
    Vector3 world = t->TransformVector({offset.x, offset.y, 0});
    t->SetPosition(t->position() + world);
    // Both changes must go together. Moving up by 30 lowers clipOffset.y by 30, so the clip area
    // stays put on screen while the children slide through it.
    if (UIPanel* p = panel()) p->clipOffset -= offset;
}

void UIScrollView::MoveRelative(Vector2 delta) { MoveLocal(Project(ToLocal(delta))); }

Vector2 UIScrollView::ConstrainOffset() const {
    UIPanel* p = panel();
    if (!p || !p->clipping) return {};
    Bounds b = bounds();
    Rect v = p->localClipRect();
    Vector2 o;
    if (movement != Movement::Vertical) {
        // Content that fits is lined up with the left edge. Larger content moves only as far as
        // needed to cover the view: spanning 20 to 520 over a view of 0 to 300, it moves by -20.
        if (b.size().x <= v.width)
            o.x = v.xMin() - b.min().x;
        else
            o.x = UIMath::ConstrainOffset(b.min().xy(), b.max().xy(), v.position(), {v.xMax(), v.yMax()}).x;
    }
    if (movement != Movement::Horizontal) {
        if (b.size().y <= v.height)
            o.y = v.yMax() - b.max().y;
        else
            o.y = UIMath::ConstrainOffset(b.min().xy(), b.max().xy(), v.position(), {v.xMax(), v.yMax()}).y;
    }
    return o;
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
    Vector2 o = ConstrainOffset();
    // Less than 0.1 units off counts as in place.
    if (o.sqrMagnitude() < 0.01f) return false;
    if (instant || dragEffect != DragEffect::MomentumAndSpring) {
        MoveLocal(o);
        _velocity = {};
    } else {
        // Nothing moves yet; Update does the springing, and the result is still true.
        _moving = true;
    }
    return true;
}

void UIScrollView::Press(bool pressed) {
    if (pressed) {
        _pressed = true;
        _dragged = false;
        _moving = false;
        _velocity = {};
        return;
    }
    // A release without a press before it is ignored.
    if (!_pressed) return;
    _pressed = false;
    if (dragEffect == DragEffect::None) _velocity = {};
    // Set even without momentum, so that Update runs at least once more and can pull the content
    // back.
    _moving = true;
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring) RestrictWithinBounds(true);
    // The flag is cleared before the event, so a listener already finds the drag ended. A press
    // without movement raises no event.
    bool dragged = _dragged;
    _dragged = false;
    if (dragged) onDragFinished.Invoke();
}

void UIScrollView::Drag(Vector2 delta) {
    if (!isActiveAndEnabled()) return;
    if (disableDragIfFits && !shouldMoveHorizontally() && !shouldMoveVertically()) return;
    if (!_dragged) {
        _dragged = true;
        onDragStarted.Invoke();
    }
    _draggedThisFrame = true;
    Vector2 local = Project(ToLocal(delta));
    MoveLocal(local);
    // A stopped clock gives a zero delta, which would divide by zero below.
    float dt = Time::deltaTime() > 0 ? Time::deltaTime() : 1.0f / 60.0f;
    // Averaging with the previous value evens out jerky input: a steady 600 units per second,
    // starting from rest, reads 300, 450, then 525.
    _velocity = _velocity * 0.5f + (local / dt) * 0.5f;
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring) RestrictWithinBounds(true);
    // A pan has no release to set this, so coasting is started here.
    if (!_pressed) _moving = true;
    UpdateScrollbars(false);
}

void UIScrollView::OnPan(Vector2 delta) { Drag(delta); }

void UIScrollView::Scroll(float delta) {
    if (!isActiveAndEnabled() || delta == 0) return;
    // A positive wheel turn moves the content right or down, which brings its start into view: one
    // unit at a factor of 40 moves a vertical list down by 40.
    Vector2 local = movement == Movement::Horizontal ? Vector2{delta * scrollWheelFactor, 0}
                                                     : Vector2{0, -delta * scrollWheelFactor};
    MoveLocal(Project(local));
    // The wheel stops hard at the edge, even with the spring effect.
    if (restrictWithinPanel) RestrictWithinBounds(true);
    UpdateScrollbars(false);
}

void UIScrollView::Update() {
    if (_pressed) {
        if (!_draggedThisFrame) _velocity = {};  // held still: nothing to coast on
        _draggedThisFrame = false;
        return;
    }
    _draggedThisFrame = false;
    if (!_moving) return;
    float dt = Time::deltaTime();
    if (dragEffect != DragEffect::None && _velocity.magnitude() > kRestSpeed) {
        MoveLocal(_velocity * dt);
        // Exponential decay slows equally at any frame rate. A strength of 9 leaves about 86% of
        // the speed after a frame of 1/60 second.
        _velocity *= std::exp(-dampenStrength * dt);
    } else {
        _velocity = {};
    }
    bool settled = _velocity.sqrMagnitude() == 0;
    if (restrictWithinPanel) {
        Vector2 o = ConstrainOffset();
        if (o.sqrMagnitude() >= 0.25f) {
            _velocity = {};  // past the edge: the spring takes over
            // At 60 frames per second the spring closes about 22% of the gap per frame, so 100
            // units shrink to about 78. The cap at 1 keeps a long frame from overshooting.
            MoveLocal(dragEffect == DragEffect::MomentumAndSpring ? o * std::min(1.0f, kSpringRate * dt) : o);
            settled = false;
        } else if (o.sqrMagnitude() > 0) {
            // The spring alone would only creep closer, so the last half unit is closed in one
            // step and the motion can settle.
            MoveLocal(o);
        }
    }
    UpdateScrollbars(false);
    if (settled) _moving = false;
}

Vector2 UIScrollView::dragAmount() {
    UIPanel* p = panel();
    if (!p || !p->clipping) return {};
    Bounds b = bounds();
    Rect v = p->localClipRect();
    float ex = b.size().x - v.width, ey = b.size().y - v.height;
    // Content 1000 high in a view of 400 has 600 to spare; with its top 150 above the view, y is
    // 0.25. An axis that fits reports 0, which also avoids dividing by zero.
    return {ex > 0 ? Mathf::Clamp01((v.xMin() - b.min().x) / ex) : 0.0f,
            ey > 0 ? Mathf::Clamp01((b.max().y - v.yMax()) / ey) : 0.0f};
}

void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* p = panel();
    if (!p || !p->clipping) return;
    Bounds b = bounds();
    Rect v = p->localClipRect();
    Vector2 o;
    if (movement != Movement::Vertical) {
        float excess = std::max(0.0f, b.size().x - v.width);
        o.x = (v.xMin() - Mathf::Clamp01(x) * excess) - b.min().x;
    }
    if (movement != Movement::Horizontal) {
        float excess = std::max(0.0f, b.size().y - v.height);
        // The inverse of dragAmount: y of 0.25 with 600 to spare puts the content's top 150 above
        // the view's. An axis that movement excludes keeps its place.
        o.y = (v.yMax() + Mathf::Clamp01(y) * excess) - b.max().y;
    }
    MoveLocal(o);
    // Leftover momentum would carry the content away from the chosen position.
    _velocity = {};
    _moving = false;
    if (updateScrollbars) UpdateScrollbars(false);
}

void UIScrollView::ResetPosition() {
    SetDragAmount(0, 0, false);
    UpdateScrollbars(true);
}

void UIScrollView::UpdateScrollbars(bool) {
    UISlider* h = horizontalScrollBar.get();
    UISlider* v = verticalScrollBar.get();
    if (!h && !v) return;
    Vector2 amount = dragAmount();
    _settingBars = true;
    if (h) h->Set(amount.x, false);
    if (v) v->Set(amount.y, false);
    _settingBars = false;
}
