/*
 * Turns one pointer snapshot per frame into hover, press, drag, click and scroll calls on widget
 * components. Run finds the object under the pointer, updates hover, then starts, continues or
 * ends the press, in that order, and handles the wheel last. The press is remembered in PassState
 * between frames, while UIEventSystem holds what other code may read. Handlers for a press, drag
 * or click are sought from the pressed object upwards; hover and wheel go to the object itself.
 */
#include "platform/ui/UIEventPass.h"

#include <functional>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/IUIClickHandler.h"
#include "platform/ui/IUIDragHandler.h"
#include "platform/ui/IUIHoverHandler.h"
#include "platform/ui/IUIPressHandler.h"
#include "platform/ui/IUIScrollHandler.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

namespace {
// One per world, so a new world starts with no press and registers the pass again.
struct PassState : WorldExtension {
    // 0 means the pass is not registered with this world yet.
    int serviceId = 0;
    Ref<GameObject> hovered;
    Ref<GameObject> pressed;      // where the press started (widget object or fall-through)
    Ref<GameObject> pressTarget;  // the object whose handlers got OnPress(true)
    bool pressing = false;
    bool dragging = false;
    bool touchPress = false;
    // Set at release; the next Run then clears the selected object, so component updates in the
    // release frame still see it.
    bool clearSelected = false;
    Vector2 pressStart;
    Vector2 lastPos;
};

// An idle state while there is no world.
PassState& State() {
    static PassState none;
    World* world = World::CurrentOrNull();
    if (world) return world->Extension<PassState>();
    none = PassState{};
    return none;
}

struct Pointer {
    Vector2 pos;
    bool down = false, up = false, held = false, touch = false, canceled = false;
};

Pointer ReadPointer() {
    Pointer p;
    p.pos = Input::pointerPosition();
    p.down = Input::GetPointerDown();
    p.up = Input::GetPointerUp();
    p.held = Input::GetPointer();
    p.touch = Input::pointerIsTouch();
    p.canceled = Input::pointerCanceled();
    return p;
}

template <class I>
bool HasHandler(const GameObject* go) {
    for (auto& c : go->components())
        if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// Climbs from `go` itself; an object whose handlers are all disabled is passed over in favour of a
// parent.
template <class I>
GameObject* NearestHandler(GameObject* go) {
    for (; go; go = go->parentObject())
        if (HasHandler<I>(go)) return go;
    return nullptr;
}

// Calls `fn` on every enabled component of `go` implementing I. Each one is
// checked right before its call, since handlers enable, disable and destroy others.
template <class I>
void Notify(GameObject* go, const std::function<void(I&)>& fn) {
    if (!go) return;
    // Collected first, since a handler may add or remove components and so invalidate iteration
    // over components().
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (c && c->isActiveAndEnabled()) fn(*dynamic_cast<I*>(c));
    }
}

uint32_t EventMask() {
    const auto& cams = UICamera::list();
    if (cams.empty()) return 0xFFFFFFFFu;
    // The masks are joined: cameras with 0x1 and 0x20 together let layers 0 and 5 take events.
    uint32_t mask = 0;
    for (UICamera* c : cams)
        mask |= c->eventReceiverMask;
    return mask;
}

float DragThreshold(bool touch) {
    const auto& cams = UICamera::list();
    if (cams.empty()) return touch ? 40.0f : 4.0f;
    // With several cameras, the one enabled first decides.
    return touch ? cams.front()->touchDragThreshold : cams.front()->mouseDragThreshold;
}

bool TakesEventsAt(const UIWidget::DrawEntry& e, Vector2 p, uint32_t mask) {
    const UIWidget& w = *e.widget;
    if (!w.raycastTarget || e.alpha <= 0.001f) return false;
    int layer = w.gameObject()->layer;
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) return false;
    if (e.clipped && !e.clip.Contains(p)) return false;
    return w.worldRect().Contains(p);
}

void UpdateHover(GameObject* under) {
    PassState& s = State();
    GameObject* old = s.hovered.get();
    UIEventSystem::SetHovered(under);
    if (old == under) return;
    s.hovered = under;
    Notify<IUIHoverHandler>(old, [](IUIHoverHandler& h) {
        h.OnHover(false);
    });
    Notify<IUIHoverHandler>(under, [](IUIHoverHandler& h) {
        h.OnHover(true);
    });
}

// Calls go out in a fixed order: drag end, release, click. The flags are cleared before them, so
// handlers already see isPressing() and isDragging() as false.
void EndPress(GameObject* under, bool allowClick) {
    PassState& s = State();
    GameObject* pressed = s.pressed.get();
    bool dragged = s.dragging;
    s.pressing = false;
    s.dragging = false;
    s.clearSelected = true;
    if (dragged && pressed)
        Notify<IUIDragHandler>(NearestHandler<IUIDragHandler>(pressed), [](IUIDragHandler& h) {
            h.OnDragEnd();
        });
    Notify<IUIPressHandler>(s.pressTarget.get(), [](IUIPressHandler& h) {
        h.OnPress(false);
    });
    if (allowClick && !dragged && pressed && under == pressed)
        Notify<IUIClickHandler>(NearestHandler<IUIClickHandler>(pressed), [](IUIClickHandler& h) {
            h.OnClick();
        });
    s.pressed = nullptr;
    s.pressTarget = nullptr;
}

void BeginPress(GameObject* under, const Pointer& p) {
    PassState& s = State();
    // A second pointer-down without a release closes the old press first, without a click, so its
    // handlers get their OnPress(false).
    if (s.pressing) EndPress(nullptr, false);
    s.pressing = true;
    s.dragging = false;
    s.clearSelected = false;
    s.touchPress = p.touch;
    s.pressStart = p.pos;
    s.pressed = under;
    UIEventSystem::SetSelected(under);
    GameObject* target = NearestHandler<IUIPressHandler>(under);
    // Kept so that the release reaches the same object, even if the nearest handler has changed by
    // then.
    s.pressTarget = target;
    Notify<IUIPressHandler>(target, [](IUIPressHandler& h) {
        h.OnPress(true);
    });
}

void SendDrag(GameObject* pressed, Vector2 delta) {
    Notify<IUIDragHandler>(NearestHandler<IUIDragHandler>(pressed), [delta](IUIDragHandler& h) {
        h.OnDrag(delta);
    });
}

void ContinuePress(const Pointer& p) {
    PassState& s = State();
    GameObject* pressed = s.pressed.get();
    // Nothing was under the pointer at the press, or that object is gone.
    if (!pressed) return;
    if (!s.dragging) {
        Vector2 total = p.pos - s.pressStart;
        if (total.magnitude() <= DragThreshold(s.touchPress)) return;
        s.dragging = true;
        Notify<IUIDragHandler>(NearestHandler<IUIDragHandler>(pressed), [](IUIDragHandler& h) {
            h.OnDragStart();
        });
        // The first drag covers the way from the press, so the threshold costs no movement: with 4
        // pixels, moves of 3 and 3 send nothing, then 6.
        SendDrag(pressed, total);
        return;
    }
    Vector2 delta = p.pos - s.lastPos;
    if (delta.sqrMagnitude() > 0) SendDrag(pressed, delta);
}
}  // namespace

void UIEventPass::EnsureRegistered() {
    World* world = World::CurrentOrNull();
    if (!world) return;
    PassState& s = State();
    if (!s.serviceId) s.serviceId = world->AddEarlyService(&UIEventPass::Run);
}

bool UIEventPass::isPressing() {
    return State().pressing;
}
bool UIEventPass::isDragging() {
    return State().dragging;
}

std::vector<UIWidget*> UIEventPass::RaycastAll(Vector2 screenPos) {
    std::vector<UIWidget::DrawEntry> order = UIWidget::CollectInDrawOrder();
    uint32_t mask = EventMask();
    std::vector<UIWidget*> hits;
    // Entries drawn last lie on top, so walking backwards gives the topmost first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (TakesEventsAt(*it, screenPos, mask)) hits.push_back(it->widget);
    return hits;
}

UIWidget* UIEventPass::Raycast(Vector2 screenPos) {
    std::vector<UIWidget::DrawEntry> order = UIWidget::CollectInDrawOrder();
    uint32_t mask = EventMask();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (TakesEventsAt(*it, screenPos, mask)) return it->widget;
    return nullptr;
}

void UIEventPass::Run() {
    PassState& s = State();
    Pointer p = ReadPointer();
    if (s.clearSelected) {
        UIEventSystem::SetSelected(nullptr);
        s.clearSelected = false;
    }
    UIWidget* hit = Raycast(p.pos);
    GameObject* under = hit ? hit->gameObject() : UIEventSystem::fallThrough();
    UpdateHover(under);
    UIEventSystem::SetLastEventPosition(p.pos);

    if (p.down) BeginPress(under, p);
    // Runs before the release, so movement in the final frame can still turn the press into a drag
    // and prevent the click. A tap with down and up in one frame goes straight from BeginPress to
    // EndPress.
    if (s.pressing && !p.down) ContinuePress(p);
    // A cancelled pointer still delivers the release, but no click.
    if (p.up && s.pressing) EndPress(under, !p.canceled);

    float wheel = Input::mouseScrollDelta();
    if (wheel != 0)
        Notify<IUIScrollHandler>(UIEventSystem::hoveredObject(), [wheel](IUIScrollHandler& h) {
            h.OnScroll(wheel);
        });
    // Updated last, because ContinuePress measures the next delta from it.
    s.lastPos = p.pos;
}
