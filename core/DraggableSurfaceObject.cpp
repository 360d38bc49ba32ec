/*
 * Moves a product across walls and floors under the pointer. A press records the grip and the
 * starting place; each drag call picks the best surface, places the collider there, snaps it to
 * neighbours and finally applies the optional push to an edge. On release the position is
 * validated, and a bad drop is reverted to the state saved at the press. Positions are
 * two-dimensional and relative to the collider's current surface, so the surface has to be set
 * before the position.
 */
#include "core/DraggableSurfaceObject.h"

#include <algorithm>

#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/input/Input.h"
#include "platform/math/Ray.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(DraggableSurfaceObject)

void DraggableSurfaceObject::Reflect(Reflector& r) {
    Draggable::Reflect(r);
    r.Field("snapType", snapType);
    r.Field("snapSpacing", snapSpacing);
    r.Field("push", push);
    r.Field("pushOffset", pushOffset);
}

SurfaceCollider* DraggableSurfaceObject::surfaceCollider() {
    // A null result is not remembered, so the lookup is repeated until a collider is found.
    if (!_surfaceCollider) _surfaceCollider = gameObject()->GetComponent<SurfaceCollider>();
    return _surfaceCollider.get();
}

bool DraggableSurfaceObject::PointerRay(Ray& ray, bool atPress) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    ray = camera->ScreenPointToRay(atPress ? Input::pointerPressPosition() : Input::pointerPosition());
    return true;
}

void DraggableSurfaceObject::OnPress(bool isDown) {
    if (isDown) {
        if (SurfaceCollider* col = surfaceCollider()) {
            Ray ray;
            SurfaceHit hit;
            // Measured where the press began, so the product keeps its grip on the pointer.
            if (Surface* s = col->surface(); s && PointerRay(ray, true) && s->Raycast(ray, hit))
                offset = col->localPos() - hit.pointUnclamped;
            // Saved at the press because dragging overwrites both; Revert needs them as a pair.
            startPos = col->localPos();
            startSurface = col->surface();
        }
    }
    Draggable::OnPress(isDown);
}

// The caller must have made sure there is a surface collider, as it is used here without a check.
void DraggableSurfaceObject::CollectCandidates(std::vector<Surface*>& out) {
    out.clear();
    SurfaceCollider* col = surfaceCollider();
    Product* own = product();
    _carried.clear();
    if (own) {
        // The product itself goes in first, so its own surfaces are excluded along with those of
        // what it carries.
        _carried.push_back(own);
        own->AddSupportedProducts(_carried, true);
    }
    for (Surface* s : World::Current().FindObjectsOfType<Surface>()) {
        const SurfaceType* type = s->surfaceType.get();
        if (!col->FitsOnWall(type) && !col->FitsOnFloor(type)) continue;
        Product* owner = s->product.get();
        if (owner && std::find(_carried.begin(), _carried.end(), owner) != _carried.end()) continue;
        out.push_back(s);
    }
}

void DraggableSurfaceObject::SnapToNeighbours(Surface* target) {
    SurfaceCollider* col = surfaceCollider();
    // By index: a snap moves carried products, which never touches this list,
    // but a reference into it must not be held across those calls.
    for (size_t i = 0; i < target->objects.size(); ++i) {
        SurfaceCollider* other = target->objects[i].get();
        if (!other || other == col) continue;
        float spacing = snapSpacing;
        if (Product* p = other->product.get())
            if (auto* d = dynamic_cast<DraggableSurfaceObject*>(p->draggable()))
                spacing = std::max(spacing, d->snapSpacing);
        switch (snapType) {
            case SnapType::Solid:
                col->SnapSolid(other, kSnapBias, spacing);
                break;
            case SnapType::Alligned:
                col->SnapAlligned(other, kSnapBias, spacing);
                break;
            case SnapType::None:
                break;
        }
    }
    // Comes after the loop, since snapping to a neighbour may have moved the product over the
    // surface's edge.
    col->KeepInsideSurface(kSurfaceMargin);
}

void DraggableSurfaceObject::OnDrag() {
    Draggable::OnDrag();
    SurfaceCollider* col = surfaceCollider();
    Ray ray;
    if (!col || !PointerRay(ray)) return;

    CollectCandidates(_candidates);
    Surface* target = SurfaceExtensions::GetBestMatch(_candidates, ray);
    GameObject* go = gameObject();
    if (!target) {
        go->SetActive(false);
        return;
    }
    // Set before the position, which is measured on this surface.
    col->SetSurface(target);
    SurfaceHit hit;
    if (target->Raycast(ray, hit)) {
        // The unclamped point lets the product follow the pointer past the edge; SnapToNeighbours
        // then brings it back inside.
        col->SetPosition(hit.pointUnclamped + offset);
        SnapToNeighbours(target);
    }
    if (!go->activeSelf()) go->SetActive(true);
    // Applied last, so the pinned edge overrides both the pointer and the snapping along that
    // axis.
    if (push != Direction::None) ForcePush(push);
}

void DraggableSurfaceObject::ForcePush(Direction direction) {
    SurfaceCollider* col = surfaceCollider();
    Surface* s = col ? col->surface() : nullptr;
    if (!s) return;
    // The origin is the middle of the surface, so its edges lie at plus and minus the extents:
    // with (2, 1.5), left is at -2 and up at 1.5.
    const Vector2 e = s->extents();
    switch (direction) {
        case Direction::Up:
            col->PushAgainstUp(e.y, pushOffset);
            break;
        case Direction::Down:
            col->PushAgainstDown(-e.y, pushOffset);
            break;
        case Direction::Left:
            col->PushAgainstLeft(-e.x, pushOffset);
            break;
        case Direction::Right:
            col->PushAgainstRight(e.x, pushOffset);
            break;
        case Direction::None:
            break;
    }
}

void DraggableSurfaceObject::OnDragEnd() {
    if (!IsValidPosition()) Revert();
}

void DraggableSurfaceObject::Revert() {
    // A product still being spawned has no earlier place to return to. The flag is still set here
    // during a drop, as OnPress clears it after OnDragEnd.
    if (spawning) {
        World::Current().Destroy(gameObject());
        return;
    }
    SurfaceCollider* col = surfaceCollider();
    if (!col) return;
    col->SetSurface(startSurface.get());
    col->SetPosition(startPos);
}

bool DraggableSurfaceObject::IsValidPosition() {
    SurfaceCollider* col = surfaceCollider();
    Surface* s = col ? col->surface() : nullptr;
    if (!s) return false;
    if (isColliding()) return false;
    if (Product* own = product()) {
        // Carried products move along, so a collision of one of them makes the whole drop invalid.
        _carried.clear();
        own->AddSupportedProducts(_carried, true);
        for (Product* p : _carried)
            if (Draggable* d = p->draggable(); d && d->isColliding()) return false;
    }
    if (!IsInsideSurfaceRect(s->ToRect())) return false;
    return !col->CollidesWithAnything(false);
}

bool DraggableSurfaceObject::IsInsideSurfaceRect(const Rect& surfaceRect) {
    SurfaceCollider* col = surfaceCollider();
    if (!col) return false;
    const Rect& r = col->rect();
    // Both rectangles are axis-aligned, so two opposite corners are enough. A collider from (1.5,
    // 0) to (2.2, 1) fails on a surface that ends at x = 2.
    return surfaceRect.Contains({r.xMin(), r.yMin()}) && surfaceRect.Contains({r.xMax(), r.yMax()});
}

}  // namespace StandardConfigurator
