/*
 * Starts a drag out of the catalogue menu. A template without a ready-made group falls through to
 * the base spawner. Otherwise the records are turned into products in list order, grounded where
 * they support it, and the first product is handed to ClickManager as the target of the press in
 * progress. If that first product is missing or cannot be dragged, the whole group is removed
 * again and no press is passed on.
 */
#include "catalogue/SkarvoProductSpawner.h"

#include <vector>

#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ClickManager.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/ui/UIDragScrollView.h"

using namespace StandardConfigurator;

SKARVO_DEFINE_TYPE(SkarvoProductSpawner)

void SkarvoProductSpawner::Spawn() {
    Draggable* templDraggable = draggable.get();
    auto* templ = templDraggable ? templDraggable->gameObject()->GetComponent<SkarvoProduct>() : nullptr;
    if (!templ || templ->spawnInstead.empty()) {
        ProductSpawner::Spawn();
        return;
    }

    std::vector<Product*> spawned;
    spawned.reserve(templ->spawnInstead.size());
    const std::vector<Surface*> room = SerializedProduct::RoomSurfaces();
    // Each record receives the products made before it, so a record can build on earlier entries
    // but not on later ones. Failed records keep their null slot, which keeps indices aligned with
    // the list.
    for (const SerializedProduct& record : templ->spawnInstead)
        spawned.push_back(record.Deserialize(spawned, room));
    for (size_t i = 0; i < spawned.size(); ++i) {
        if (!spawned[i]) {
            Log::Warning("spawnedProducts[" + std::to_string(i) + "] is null", this);
            continue;
        }
        if (auto* surface = dynamic_cast<SkarvoDraggableSurfaceObject*>(spawned[i]->draggable()))
            surface->CheckGrounded();
    }

    // Safe to read because an empty `spawnInstead` has already returned above; the entry itself
    // may still be null.
    Product* first = spawned.front();
    Draggable* firstDraggable = first ? first->draggable() : nullptr;
    if (!firstDraggable) {
        // Nothing to drag: what was created would stand in the room unasked.
        Log::Warning("Ready-made group of " + templ->gameObject()->name + " has no first product to drag", this);
        for (Product* p : spawned)
            if (p) {
                if (SurfaceCollider* col = p->surfaceCollider()) col->SetSurface(nullptr);
                p->gameObject()->SetActive(false);
                World::Current().Destroy(p->gameObject());
            }
        return;
    }
    if (auto* surface = dynamic_cast<DraggableSurfaceObject*>(firstDraggable))
        if (SurfaceCollider* col = surface->surfaceCollider()) col->SetSurface(nullptr);
    first->gameObject()->SetActive(false);
    // Set before the simulated press, so the product's OnPress already finds the flag raised.
    firstDraggable->spawning = true;

    std::vector<IClickable*> receivers;
    if (notifyChildren)
        first->gameObject()->GetComponents(receivers);
    else
        receivers.push_back(firstDraggable);
    if (ClickManager* cm = ClickManager::instance) cm->SimulateClick(receivers);
    if (UIDragScrollView* d = scrollViewDragger.get()) d->SetEnabled(false);
}
