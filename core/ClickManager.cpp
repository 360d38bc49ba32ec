/*
 * Turns the state of the primary pointer into OnPress, OnDrag and OnClick calls, polled in Update.
 * A press casts a ray through the main camera and stores the clickables it finds in
 * currentPressed; that list then gets the drag and release calls until the release empties it.
 * SimulateClick can swap the list in mid-press, which is how a press begun on the interface can
 * reach scene objects. The camera lock follows the same cycle.
 */
#include "core/ClickManager.h"

#include <limits>

#include "core/IClickable.h"
#include "core/ZarnCamera.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRoot.h"
#include "platform/window/Screen.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(ClickManager)

ClickManager* ClickManager::instance = nullptr;

namespace {
const bool g_reset = (World::AddResetHook([] {
                          ClickManager::instance = nullptr;
                      }),
                      true);

// Screens outside this range report no usable density.
bool PlausibleDpi(float dpi) {
    return dpi >= 25 && dpi <= 1000;
}
}  // namespace

void ClickManager::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("layerMask", layerMask);
    r.Field("onClickNothing", onClickNothing);
}

void ClickManager::Awake() {
    instance = this;
}

void ClickManager::OnDestroy() {
    // Only the registered manager clears the pointer, so a late destroy of an older one leaves its
    // successor in place.
    if (instance == this) instance = nullptr;
}

bool ClickManager::isOverUI() const {
    // A selection equal to the root object above the first interface camera counts as no widget;
    // without such a camera any selection counts as interface.
    GameObject* selected = UIEventSystem::selectedObject();
    if (!selected) return false;
    const auto& cameras = UICamera::list();
    if (cameras.empty()) return true;
    Transform* uiRoot = cameras.front()->transform()->root();
    return selected != uiRoot->gameObject();
}

bool ClickManager::IsPointerOverUI() {
    GameObject* hovered = UIEventSystem::hoveredObject();
    if (!hovered || hovered == UIEventSystem::fallThrough()) return false;
    return UIRoot::IsUnderUIRoot(hovered);
}

float ClickManager::DragThreshold(float dpi) {
    // 0.08 inch of travel: 100 dpi gives 8 pixels. The fallback of 12 equals 0.08 inch at 150 dpi,
    // the density InchToPixels falls back to.
    return PlausibleDpi(dpi) ? dpi * 0.08f : 12.0f;
}

float ClickManager::InchToPixels(float inch) {
    float dpi = Screen::dpi();
    return inch * (PlausibleDpi(dpi) ? dpi : 150.0f);
}

void ClickManager::LockCamera(bool locked) {
    if (ZarnCamera::instance) ZarnCamera::instance->lockControls = locked;
}

void ClickManager::SimulateClick(const std::vector<IClickable*>& clickables) {
    // The whole list is replaced before any OnPress runs. Receivers dropped here get no release
    // call later, and a drag already under way carries on with the new ones.
    currentPressed.clear();
    for (IClickable* c : clickables)
        currentPressed.emplace_back(c);
    for (IClickable* c : LiveReceivers())
        c->OnPress(true);
}

std::vector<IClickable*> ClickManager::LiveReceivers() const {
    // A snapshot: receivers may hand the press on (SimulateClick) while being called.
    std::vector<IClickable*> live;
    live.reserve(currentPressed.size());
    for (const auto& r : currentPressed)
        if (IClickable* c = r.get()) live.push_back(c);
    return live;
}

void ClickManager::CollectReceivers(GameObject* hitObject) {
    // Nearest object first, then up through its parents, so one press can reach several
    // clickables.
    for (GameObject* go = hitObject; go; go = go->parentObject())
        for (const auto& component : go->components())
            if (auto* clickable = dynamic_cast<IClickable*>(component.get()))
                if (component->isActiveAndEnabled()) currentPressed.emplace_back(clickable);
}

bool ClickManager::OnButtonDown() {
    // Kept for presses on the interface too, so a press handed over later by
    // SimulateClick measures its drag from where it began.
    startMousePos = Input::pointerPressPosition();
    if (isOverUI()) {
        LockCamera(true);
        return false;
    }
    currentPressed.clear();
    Camera* camera = Camera::main();
    if (!camera) {
        Log::Warning("No main camera to route the press through", this);
        return true;
    }
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(startMousePos), hit, std::numeric_limits<float>::infinity(),
                          layerMask))
        return true;
    CollectReceivers(hit.collider->gameObject());
    // An empty list leaves the camera free and lets the release count as a click on nothing.
    if (currentPressed.empty()) return true;
    LockCamera(true);
    for (IClickable* c : LiveReceivers())
        c->OnPress(true);
    return true;
}

void ClickManager::OnButtonUp() {
    if (isOverUI() || !currentPressed.empty()) {
        for (IClickable* c : LiveReceivers()) {
            c->OnPress(false);
            // The flag still describes the press that is ending; it is cleared after the loop, so
            // a drag ends without OnClick.
            if (!dragging) c->OnClick();
        }
    } else if (!dragging) {
        onClickNothing.Invoke();
    }
    currentPressed.clear();
    dragging = false;
    LockCamera(false);
}

void ClickManager::Update() {
    if (Input::GetPointerDown() && !OnButtonDown()) return;
    if (Input::GetPointerUp()) OnButtonUp();
    if (!Input::GetPointer()) {
        LockCamera(false);
        return;
    }
    if (!dragging) {
        // Once set, dragging holds until the release, so moving back to the start does not restore
        // the click.
        if (Vector2::Distance(Input::pointerPosition(), startMousePos) <= DragThreshold(Screen::dpi())) return;
        dragging = true;
    }
    for (IClickable* c : LiveReceivers())
        c->OnDrag();
}

}  // namespace StandardConfigurator
