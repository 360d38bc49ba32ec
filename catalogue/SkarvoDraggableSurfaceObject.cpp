/*
 * Ends a press on a furniture module by recording an undo step or naming what blocks it, and
 * pushes modules on legs down and clear of their neighbours. On release, OnPress judges the
 * position, records or explains, and hands over to the base class last, because its own tests read
 * `spawning`, `startPos` and `dragging()`. CheckGrounded pushes down first and then calls
 * MoveToValidPosition, which runs Search once per side from the same start. Search moves the real
 * SurfaceCollider, so the module's position is scratch state until the final SetPosition.
 */
#include "catalogue/SkarvoDraggableSurfaceObject.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/Legs.h"
#include "catalogue/SkarvoDraggableSnap.h"
#include "catalogue/SkarvoProduct.h"
#include "core/MultiCommand.h"
#include "core/Product.h"
#include "core/RuntimeUndo.h"
#include "core/SpawnCommand.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceObjectMoveCommand.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

SKARVO_DEFINE_TYPE(SkarvoDraggableSurfaceObject)

namespace {
std::string Text(Vector2 v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", v.x, v.y);
    return buffer;
}
}  // namespace

void SkarvoDraggableSurfaceObject::OnPress(bool isDown) {
    if (isDown) {
        DraggableSurfaceObject::OnPress(true);
        return;
    }
    SurfaceCollider* col = surfaceCollider();
    Product* own = product();
    if (col && own && IsValidPosition()) {
        // A new module has no earlier place to go back to, so its step is a spawn, with what it
        // carries bundled in so that one undo covers everything.
        if (spawning) {
            std::vector<CommandPtr> spawns{std::make_shared<SpawnCommand>(own)};
            for (Product* p : own->GetSupportedProducts(true)) spawns.push_back(std::make_shared<SpawnCommand>(p));
            auto spawn = std::make_shared<MultiCommand>("Spawn", std::move(spawns));
            spawn->description = SkarvoProduct::StepName(own, "UNDO_STEP_ADD", "add #");
            RuntimeUndo::Record(spawn);
        } else if (col->localPos() == startPos) {
            // Let go exactly where it was picked up: no step is recorded.
            DraggableSurfaceObject::OnPress(false);
            return;
        } else {
            auto move = std::make_shared<SurfaceObjectMoveCommand>(col, startPos, col->localPos());
            move->description = SkarvoProduct::StepName(own, "UNDO_STEP_MOVE", "move #");
            RuntimeUndo::Record(move);
        }
        CatalogueServices::RefreshMeasurer();
    } else if (dragging()) {
        // Said before the module goes back (or, fresh from a menu, goes); not
        // for one held where no surface is, which is put back without a fuss.
        if (Product* blocking = gameObject()->activeInHierarchy() ? BlockingProduct() : nullptr)
            SkarvoDraggableSnap::ShowBlockedByMessage(blocking);
        // The release removes a new module dropped where it cannot stand; what
        // it already carries (start products, start accessories) goes with it.
        if (own && spawning)
            for (Product* p : own->GetSupportedProducts(true))
                World::Current().Destroy(p->gameObject());
    }
    DraggableSurfaceObject::OnPress(false);
}

Product* SkarvoDraggableSurfaceObject::BlockingProduct() {
    if (SurfaceCollider* col = surfaceCollider(); col && col->surface())
        for (SurfaceCollider* other : col->GetCollisions())
            if (Product* p = other->product.get()) return p;
    if (Product* p = collidingWith()) return p;
    if (Product* own = product())
        for (Product* carried : own->GetSupportedProducts(true))
            if (Draggable* d = carried->draggable(); d && d->collidingWith()) return d->collidingWith();
    return nullptr;
}

void SkarvoDraggableSurfaceObject::CheckGrounded() {
    Product* own = product();
    // The module's own legs win; otherwise the first carried product with legs sets the height,
    // and later ones are not compared.
    Legs* legs = gameObject()->GetComponent<Legs>();
    if (!legs && own)
        for (Product* p : own->GetSupportedProducts(true))
            if ((legs = p->gameObject()->GetComponent<Legs>())) break;
    if (!legs) {
        push = Direction::None;
        return;
    }
    push = Direction::Down;
    pushOffset = legs->height;
    ForcePush(Direction::Down);
    // Runs after the push, since moving down can bring the module onto a neighbour.
    MoveToValidPosition();
}

// The surface geometry alone: the physics contact flags still describe the
// place the module had before this move.
bool SkarvoDraggableSurfaceObject::IsFreePosition() {
    SurfaceCollider* col = surfaceCollider();
    Surface* s = col ? col->surface() : nullptr;
    return s && IsInsideSurfaceRect(s->ToRect()) && !col->CollidesWithAnything(false);
}

// Needs a collider on a surface, which MoveToValidPosition checks beforehand. The collider stays
// where the search ended, even on failure; `result` is written only on success.
bool SkarvoDraggableSurfaceObject::Search(bool leftwards, Vector2& result) {
    SurfaceCollider* col = surfaceCollider();
    // Each push passes one neighbour for good, so this ends after at most one step per neighbour.
    size_t steps = col->surface()->objects.size() + 1;
    for (auto hits = col->GetCollisions(); !hits.empty() && steps-- > 0; hits = col->GetCollisions()) {
        // For a neighbour from x = 2.0 to 3.0, the leftward search passes 2.0 as the limit and the
        // rightward one 3.0.
        const Rect& other = hits.front()->rect();
        if (leftwards)
            col->PushAgainstRight(other.xMin(), kMoveSpacing);
        else
            col->PushAgainstLeft(other.xMax(), kMoveSpacing);
    }
    // Having no hits left is not enough, as the pushes may have run past the surface's edge.
    if (!IsFreePosition()) return false;
    result = col->localPos();
    return true;
}

void SkarvoDraggableSurfaceObject::MoveToValidPosition() {
    SurfaceCollider* col = surfaceCollider();
    if (!col || !col->surface() || col->GetCollisions().empty()) return;
    const Vector2 start = col->localPos();

    Vector2 left, right;
    bool hasLeft = Search(true, left);
    if (hasLeft) Log::Info("LeftPos at " + Text(left), this);
    // Without this the right search would start from where the left one ended.
    col->SetPosition(start);
    bool hasRight = Search(false, right);
    if (hasRight) Log::Info("RightPos at " + Text(right), this);

    Vector2 choice = start;
    if (hasLeft && hasRight)
        choice = std::fabs(left.x - start.x) < std::fabs(right.x - start.x) ? left : right;
    else if (hasLeft)
        choice = left;
    else if (hasRight)
        choice = right;
    // Needed even when nothing was found, because the searches left the collider elsewhere.
    col->SetPosition(choice);
}
