/*
 * Attaches a module to snap points and moves it between them during a drag. Starting a drag frees
 * the current point; each drag call then searches for the nearest free point that accepts the
 * product and, where the point asks for it, leaves room for the module's colliders. Within the
 * pixel limit the module is previewed at that point, otherwise it floats in front of a surface or
 * is hidden. The result is kept in hoveredPoint, which the release turns into a real attachment,
 * or destroys the module if it is null.
 */
#include "core/DraggableSnap.h"

#include <algorithm>

#include "core/ClickManager.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(DraggableSnap)

namespace {
constexpr float kHoverLimitPixels = 100;
constexpr float kFloatDistance = 0.3f;

struct BoxShape {
    Vector3 center, halfExtents;
    Quaternion orientation;
};
struct CapsuleShape {
    Vector3 p0, p1;
    float radius;
};
// The module's collision shapes in its own local space.
struct ModuleShapes {
    std::vector<BoxShape> boxes;
    std::vector<CapsuleShape> capsules;
};

struct Candidate {
    SnapPoint* point;
    float distance;
    size_t index;
    // Heap order: the nearest on top, the earlier in the list on a tie.
    static bool Later(const Candidate& a, const Candidate& b) {
        // The standard heap puts the greatest element on top, so "later" has to mean "less
        // wanted". Distances 40, 12, 12 at indices 0, 1, 2 come out as 1, 2, 0.
        return a.distance > b.distance || (a.distance == b.distance && a.index > b.index);
    }
};

Vector3 Axis(int direction) {
    // 0 is the x axis, 2 the z axis, and any other value falls back to y.
    return direction == 0 ? Vector3::right() : (direction == 2 ? Vector3::forward() : Vector3::up());
}

// The module's own colliders and those of its active descendants. The module
// counts as active itself: a freshly spawned one is hidden until placed.
template <class T>
std::vector<T*> OwnColliders(GameObject* go) {
    std::vector<T*> out = go->GetComponents<T>();
    for (Transform* child : go->transform()->children())
        child->gameObject()->GetComponentsInChildren(out);
    return out;
}

// Storing the shapes relative to the module lets Blocked test them at any snap point through that
// point's transform, without moving the module itself.
ModuleShapes CollectShapes(GameObject* module) {
    ModuleShapes shapes;
    Transform* self = module->transform();
    const Quaternion invSelf = Quaternion::Inverse(self->rotation());
    for (BoxCollider* b : OwnColliders<BoxCollider>(module)) {
        Transform* ct = b->transform();
        Vector3 centre = self->InverseTransformPoint(ct->TransformPoint(b->center));
        Vector3 half = Vector3::Scale(b->size * 0.5f, ct->localScale());
        shapes.boxes.push_back({centre, half, ct->rotation() * invSelf});
    }
    for (CapsuleCollider* c : OwnColliders<CapsuleCollider>(module)) {
        Transform* ct = c->transform();
        Vector3 axis = Axis(c->direction) * (c->height * 0.5f);
        shapes.capsules.push_back({self->InverseTransformPoint(ct->TransformPoint(c->center + axis)),
                                   self->InverseTransformPoint(ct->TransformPoint(c->center - axis)), c->radius});
    }
    return shapes;
}

// The camera's world-to-screen mapping, built once per search rather than
// once per point (same arithmetic as Camera::WorldToScreenPoint, depth dropped).
struct ScreenProjection {
    explicit ScreenProjection(const Camera& camera)
        : viewProjection(camera.projectionMatrix() * camera.worldToCameraMatrix()), pixels(camera.pixelRect()) {}
    Vector2 Project(const Vector3& world) const {
        Vector4 clip = viewProjection * Vector4(world.x, world.y, world.z, 1);
        float w = clip.w != 0 ? clip.w : 1e-12f;
        // Maps -1..1 to the pixel rectangle: with x at 0 and a width of 800, a clip ratio of 0
        // gives 400 and a ratio of 0.5 gives 600.
        return {pixels.x + (clip.x / w + 1) * 0.5f * pixels.width, pixels.y + (clip.y / w + 1) * 0.5f * pixels.height};
    }
    Matrix4x4 viewProjection;
    Rect pixels;
};

// Whether the module's shapes, placed at `point`, overlap a solid collider of
// a third product (or of no product); `blocker` names that product.
bool Blocked(const ModuleShapes& shapes, SnapPoint& point, Product* own, uint32_t mask, Product*& blocker) {
    Transform* pt = point.transform();
    Product* owner = point.product.get();
    auto blocks = [&](const std::vector<Collider*>& hits) {
        for (Collider* hit : hits) {
            Product* other = hit->gameObject()->GetComponentInParent<Product>();
            // Touching the product that owns the point is expected when attaching, and the
            // module's own colliders may still be where it was last placed. A hit without a
            // product does block, and leaves blocker null.
            if (other && (other == own || other == owner)) continue;
            blocker = other;
            return true;
        }
        return false;
    };
    const Quaternion q = pt->rotation();
    for (const BoxShape& b : shapes.boxes)
        if (blocks(Physics::OverlapBox(pt->TransformPoint(b.center), b.halfExtents, q * b.orientation, mask)))
            return true;
    for (const CapsuleShape& c : shapes.capsules)
        if (blocks(Physics::OverlapCapsule(pt->TransformPoint(c.p0), pt->TransformPoint(c.p1), c.radius, mask)))
            return true;
    return false;
}
}  // namespace

void DraggableSnap::Reflect(Reflector& r) {
    Draggable::Reflect(r);
    r.Field("point", point);
}

void DraggableSnap::SetLastBlockingProduct(Product* p) {
    _lastBlockingProduct = p;
}

// ---------------------------------------------------------------- attachment

bool DraggableSnap::SetPoint(SnapPoint* newPoint) {
    if (SnapPoint* old = point.get()) old->SetOccupier(nullptr);
    // With a null newPoint this just detaches: the old point is freed and the module stays where
    // it is.
    if (newPoint) {
        DraggableSnap* holder = newPoint->occupier();
        if (holder && holder != this) return false;
        Transform* t = transform();
        t->SetPositionAndRotation(newPoint->transform()->position(), newPoint->transform()->rotation());
        t->SetLocalScale(newPoint->transform()->localScale());
        newPoint->SetOccupier(this);
    }
    point = newPoint;
    return true;
}

// Takes the same position, rotation and scale as SetPoint, so the drop causes no jump, but leaves
// the occupier and the attachment alone while the drag goes on.
void DraggableSnap::PreviewAtPoint(SnapPoint* p) {
    if (!p) return;
    Transform* t = transform();
    t->SetPositionAndRotation(p->transform()->position(), p->transform()->rotation());
    t->SetLocalScale(p->transform()->localScale());
}

// Checks the rules that need no physics: the point is visible, accepts this product's template, is
// free or already held by this module, and is not one of the product's own points, which would
// attach it to itself. Room for the colliders is tested later, in GetNearestPoint.
bool DraggableSnap::FitsOn(SnapPoint* snapPoint) {
    if (!snapPoint || snapPoint->Hidden()) return false;
    Product* own = product();
    if (!snapPoint->IsProductAllowed(own ? own->sourcePrefab.get() : nullptr)) return false;
    DraggableSnap* holder = snapPoint->occupier();
    if (holder && holder != this) return false;
    if (own) {
        const auto& mine = own->snapPoints();
        if (std::find(mine.begin(), mine.end(), snapPoint) != mine.end()) return false;
    }
    return true;
}

// ---------------------------------------------------------------- dragging

uint32_t DraggableSnap::layerMask() {
    int layer = gameObject()->layer;
    if (!layerMaskOverride && layer == cachedLayer) return _layerMask;
    cachedLayer = layer;
    _layerMask = 0;
    for (int l = 0; l < 32; ++l)
        if (!Physics::GetIgnoreLayerCollision(layer, l)) _layerMask |= 1u << l;
    return _layerMask;
}

void DraggableSnap::OnDragStart() {
    SnapPoint* p = point.get();
    if (p && p->startProductLocked) return;
    // Uses the point read above, since SetPoint(nullptr) clears the attachment on the next line.
    hoveredPoint = p;
    SetPoint(nullptr);
}

void DraggableSnap::OnDrag() {
    SnapPoint* p = point.get();
    // A locked module can't be pulled off, so the gesture is passed to the product that owns the
    // point and to its draggable. Returning before Draggable::OnDrag means no drag begins here,
    // and the later release does nothing.
    if (p && p->startProductLocked) {
        Product* owner = p->product.get();
        if (!owner) return;
        std::vector<IClickable*> receivers{owner};
        if (Draggable* d = owner->draggable()) receivers.push_back(d);
        if (ClickManager* cm = ClickManager::instance) cm->SimulateClick(receivers);
        return;
    }
    // Must run before the search: on the first call it triggers OnDragStart, which detaches the
    // module and would otherwise overwrite the newly found hoveredPoint.
    Draggable::OnDrag();

    Camera* cam = Camera::main();
    float dist = Mathf::Infinity;
    SnapPoint* nearest = cam ? GetNearestPoint(cam, Input::pointerPosition(), dist) : nullptr;
    // A nearest point 140 pixels away is ignored and the module floats; at 60 pixels it snaps.
    // When nothing was found dist is infinite, which also ends in null.
    hoveredPoint = dist > kHoverLimitPixels ? nullptr : nearest;

    GameObject* go = gameObject();
    if (SnapPoint* hp = hoveredPoint.get()) {
        if (!go->activeSelf()) go->SetActive(true);
        PreviewAtPoint(hp);
    } else if (cam) {
        Ray ray = cam->ScreenPointToRay(Input::pointerPosition());
        std::vector<Surface*> candidates;
        // Surfaces whose nearest DraggableSnap is this one are left out, or the module would float
        // relative to something that moves with it.
        for (Surface* s : World::Current().FindObjectsOfType<Surface>())
            if (s->gameObject()->GetComponentInParent<DraggableSnap>() != this) candidates.push_back(s);
        if (Surface* s = SurfaceExtensions::GetBestMatch(candidates, ray)) {
            float enter = 0;
            if (s->ToPlane().Raycast(ray, enter))
                transform()->SetPosition(ray.GetPoint(enter) + s->transform()->forward() * kFloatDistance);
            if (!go->activeSelf()) go->SetActive(true);
        } else {
            // Hiding doesn't end the drag; a later call shows the module again once a point or
            // surface is found.
            go->SetActive(false);
        }
    }
    // Done after the module has its new pose, so that positions depending on it are worked out
    // from where it is now.
    if (Product* own = product()) own->UpdateAttachedPositions(true);
}

void DraggableSnap::OnDragEnd() {
    SnapPoint* p = point.get();
    if (p && p->startProductLocked) return;
    // Tests hoveredPoint directly, because OnPress has already cleared the dragging flag and
    // IsValidPosition would look at the attachment instead. Letting go away from any point removes
    // the product, even one that was attached before the drag.
    if (SnapPoint* hp = hoveredPoint.get())
        SetPoint(hp);
    else
        World::Current().Destroy(gameObject());
}

bool DraggableSnap::IsValidPosition() {
    return dragging() ? hoveredPoint.get() != nullptr : point.get() != nullptr;
}

SnapPoint* DraggableSnap::GetNearestPoint(Camera* camera, Vector2 mousePosition, float& dist) {
    return GetNearestPoint(camera, mousePosition, SnapPoint::all, dist);
}

SnapPoint* DraggableSnap::GetNearestPoint(Camera* camera, Vector2 mousePosition, const std::vector<SnapPoint*>& points,
                                          float& dist) {
    dist = Mathf::Infinity;
    if (!camera) return nullptr;
    // Collected once, as the shapes are the same for all candidates.
    const ModuleShapes shapes = CollectShapes(gameObject());

    // A heap ordered by (distance, list index) hands out the candidates in the
    // order of a stable sort, but only as many as the walk below needs.
    const ScreenProjection projection(*camera);
    std::vector<Candidate> candidates;
    candidates.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        SnapPoint* p = points[i];
        if (!FitsOn(p)) continue;
        candidates.push_back({p, Vector2::Distance(projection.Project(p->transform()->position()), mousePosition), i});
    }
    std::make_heap(candidates.begin(), candidates.end(), Candidate::Later);

    Product* own = product();
    const uint32_t mask = layerMask();
    const Physics::QueryBatch batch;  // nothing moves while the candidates are tested
    while (!candidates.empty()) {
        std::pop_heap(candidates.begin(), candidates.end(), Candidate::Later);
        const Candidate c = candidates.back();
        candidates.pop_back();
        Product* blocker = nullptr;
        // Overlap queries run nearest first and stop at the first point with room, so far points
        // cost nothing. A blocked point is passed over for the next nearest, and its blocker is
        // remembered.
        if (c.point->collisionCheck && Blocked(shapes, *c.point, own, mask, blocker)) {
            SetLastBlockingProduct(blocker);
            continue;
        }
        dist = c.distance;
        return c.point;
    }
    // The caller sees dist still at infinity here.
    return nullptr;
}

}  // namespace StandardConfigurator
