#include "core/SpawnCommand.h"

#include "core/DraggableSnap.h"
#include "core/DraggableSurfaceObject.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/SurfaceCollider.h"
#include "platform/scene/GameObject.h"

namespace StandardConfigurator {

SpawnCommand::SpawnCommand(Product* product) : product(product) {}

void SpawnCommand::Despawn() {
    Product* p = product.get();
    if (!p) return;
    Draggable* d = p->draggable();
    if (auto* snap = dynamic_cast<DraggableSnap*>(d)) {
        // The point stays in `point`, so Spawn can return there.
        if (SnapPoint* point = snap->point.get()) point->SetOccupier(nullptr);
    } else if (auto* surface = dynamic_cast<DraggableSurfaceObject*>(d)) {
        if (SurfaceCollider* col = surface->surfaceCollider()) col->Unregister();
    }
    p->gameObject()->SetActive(false);
}

void SpawnCommand::Spawn() {
    Product* p = product.get();
    if (!p) return;
    // Active before placing: placing a carrier shows or hides what it carries
    // according to its own flag.
    p->gameObject()->SetActive(true);
    Draggable* d = p->draggable();
    if (auto* snap = dynamic_cast<DraggableSnap*>(d)) {
        snap->SetPoint(snap->point.get());
    } else if (auto* surface = dynamic_cast<DraggableSurfaceObject*>(d)) {
        if (SurfaceCollider* col = surface->surfaceCollider()) {
            col->Reregister();
            col->SetPosition(col->localPos());
        }
    }
}

}  // namespace StandardConfigurator
