/*
 * Turns a drag that leaves the menu into a new product under the pointer. A press resets the
 * state, the first drag call off the interface spawns once, and the clone then receives a
 * simulated click through the ClickManager. The clone must be hidden and flagged as spawning
 * before that click reaches it.
 */
#include "core/ProductSpawner.h"

#include <vector>

#include "core/ClickManager.h"
#include "core/Draggable.h"
#include "core/IClickable.h"
#include "core/Product.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIDragScrollView.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(ProductSpawner)

void ProductSpawner::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("draggable", draggable);
    r.Field("notifyChildren", notifyChildren);
}

void ProductSpawner::Awake() { scrollViewDragger = gameObject()->GetComponent<UIDragScrollView>(); }

void ProductSpawner::OnPress(bool isDown) {
    // Runs on release as well as on press, so menu scrolling is back on after each gesture.
    spawned = false;
    if (UIDragScrollView* d = scrollViewDragger.get()) d->SetEnabled(true);
}

void ProductSpawner::OnDrag() {
    if (ClickManager::IsPointerOverUI() || spawned) return;
    // Set before Spawn, so a failed spawn warns once per press and is not retried on each further
    // drag call.
    spawned = true;
    Spawn();
}

void ProductSpawner::Spawn() {
    Draggable* templ = draggable.get();
    if (!templ) {
        Log::Warning("ProductSpawner has no product template to spawn", this);
        return;
    }
    GameObject* clone = World::Current().Instantiate(templ->gameObject());
    Draggable* cloneDraggable = clone ? clone->GetComponent<Draggable>() : nullptr;
    if (!cloneDraggable) {
        Log::Warning("Spawned product has no draggable: " + templ->gameObject()->name, this);
        // A clone that cannot be dragged would otherwise be left behind in the room.
        if (clone) World::Current().Destroy(clone);
        return;
    }
    // Product::FitsOn needs this link to match the clone against lists of templates.
    if (Product* p = clone->GetComponent<Product>()) p->sourcePrefab = templ->gameObject()->GetComponent<Product>();
    clone->SetActive(false);  // hidden until the drag first places it
    cloneDraggable->spawning = true;

    std::vector<IClickable*> receivers;
    if (notifyChildren)
        clone->GetComponents(receivers);
    else
        receivers.push_back(cloneDraggable);
    if (ClickManager* cm = ClickManager::instance) cm->SimulateClick(receivers);
    if (UIDragScrollView* d = scrollViewDragger.get()) d->SetEnabled(false);
}

}  // namespace StandardConfigurator
