#include "core/DraggableSnap.h"

#include <algorithm>

#include "core/ClickManager.h"
#include "core/Product.h"
#include "core/SnapPoint.h"
#include "core/Surface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/ui/UIEventSystem.h"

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

Vector3 Axis(int direction) {
    return direction == 0 ? Vector3::right() : (direction == 2 ? Vector3::forward() : Vector3::up());
}
}  // namespace

void DraggableSnap::Reflect(Reflector& r) {
    Draggable::Reflect(r);
    r.Field("point", point);
}

void DraggableSnap::SetLastBlockingProduct(Product* p) { _lastBlockingProduct = p; }

// ---------------------------------------------------------------- attachment

bool DraggableSnap::SetPoint(SnapPoint* newPoint) {
    if (SnapPoint* old = point.get()) old->SetOccupier(nullptr);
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

void DraggableSnap::PreviewAtPoint(SnapPoint* p) {
    if (!p) return;
    Transform* t = transform();
    t->SetPositionAndRotation(p->transform()->position(), p->transform()->rotation());
    t->SetLocalScale(p->transform()->localScale());
}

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
    hoveredPoint = p;
    SetPoint(nullptr);
}

void DraggableSnap::OnDrag() {
    SnapPoint* p = point.get();
    if (p && p->startProductLocked) {
        Product* owner = p->product.get();
        if (!owner) return;
        std::vector<IClickable*> receivers{owner};
        if (Draggable* d = owner->draggable()) receivers.push_back(d);
        if (ClickManager* cm = ClickManager::instance) cm->SimulateClick(receivers);
        return;
    }
    Draggable::OnDrag();

    Camera* cam = Camera::main();
    float dist = Mathf::Infinity;
    SnapPoint* nearest = cam ? GetNearestPoint(cam, Input::mousePosition(), dist) : nullptr;
    hoveredPoint = dist > kHoverLimitPixels ? nullptr : nearest;

    GameObject* go = gameObject();
    if (SnapPoint* hp = hoveredPoint.get()) {
        if (!go->activeSelf()) go->SetActive(true);
        PreviewAtPoint(hp);
    } else if (cam) {
        Ray ray = cam->ScreenPointToRay(UIEventSystem::lastEventPosition());
        std::vector<Surface*> candidates;
        for (Surface* s : World::Current().FindObjectsOfType<Surface>())
            if (s->gameObject()->GetComponentInParent<DraggableSnap>() != this) candidates.push_back(s);
        if (Surface* s = SurfaceExtensions::GetBestMatch(candidates, ray)) {
            float enter = 0;
            if (s->ToPlane().Raycast(ray, enter))
                transform()->SetPosition(ray.GetPoint(enter) + s->transform()->forward() * kFloatDistance);
            if (!go->activeSelf()) go->SetActive(true);
        } else {
            go->SetActive(false);
        }
    }
    if (Product* own = product()) own->UpdateAttachedPositions(true);
}

void DraggableSnap::OnDragEnd() {
    SnapPoint* p = point.get();
    if (p && p->startProductLocked) return;
    if (SnapPoint* hp = hoveredPoint.get())
        SetPoint(hp);
    else
        World::Current().Destroy(gameObject());
}

bool DraggableSnap::IsValidPosition() { return dragging() ? hoveredPoint.get() != nullptr : point.get() != nullptr; }

SnapPoint* DraggableSnap::GetNearestPoint(Camera* camera, Vector2 mousePosition, float& dist) {
    return GetNearestPoint(camera, mousePosition, SnapPoint::all, dist);
}

SnapPoint* DraggableSnap::GetNearestPoint(Camera* camera, Vector2 mousePosition, const std::vector<SnapPoint*>& points,
                                          float& dist) {
    dist = Mathf::Infinity;
    Transform* self = transform();
    const Quaternion invSelf = Quaternion::Inverse(self->rotation());

    std::vector<BoxShape> boxes;
    for (BoxCollider* b : gameObject()->GetComponentsInChildren<BoxCollider>()) {
        Transform* ct = b->transform();
        Vector3 centre = self->InverseTransformPoint(ct->TransformPoint(b->center));
        Vector3 half = Vector3::Scale(b->size * 0.5f, ct->localScale());
        boxes.push_back({centre, half, ct->rotation() * invSelf});
    }
    std::vector<CapsuleShape> capsules;
    for (CapsuleCollider* c : gameObject()->GetComponentsInChildren<CapsuleCollider>()) {
        Transform* ct = c->transform();
        Vector3 axis = Axis(c->direction) * (c->height * 0.5f);
        capsules.push_back({self->InverseTransformPoint(ct->TransformPoint(c->center + axis)),
                            self->InverseTransformPoint(ct->TransformPoint(c->center - axis)), c->radius});
    }

    struct Candidate {
        SnapPoint* point;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (SnapPoint* p : points) {
        if (!FitsOn(p)) continue;
        Vector3 s = camera->WorldToScreenPoint(p->transform()->position());
        candidates.push_back({p, Vector2::Distance({s.x, s.y}, mousePosition)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

    Product* own = product();
    const uint32_t mask = layerMask();
    for (const Candidate& c : candidates) {
        SnapPoint* p = c.point;
        bool passes = true;
        if (p->collisionCheck) {
            Transform* pt = p->transform();
            Product* owner = p->product.get();
            auto blocks = [&](const std::vector<Collider*>& hits) {
                for (Collider* hit : hits) {
                    Product* other = hit->gameObject()->GetComponentInParent<Product>();
                    if (other && (other == own || other == owner)) continue;
                    SetLastBlockingProduct(other);
                    return true;
                }
                return false;
            };
            for (const BoxShape& b : boxes) {
                if (blocks(Physics::OverlapBox(pt->TransformPoint(b.center), b.halfExtents,
                                               pt->rotation() * b.orientation, mask))) {
                    passes = false;
                    break;
                }
            }
            for (size_t i = 0; passes && i < capsules.size(); ++i) {
                if (blocks(Physics::OverlapCapsule(pt->TransformPoint(capsules[i].p0), pt->TransformPoint(capsules[i].p1),
                                                   capsules[i].radius, mask)))
                    passes = false;
            }
        }
        if (passes) {
            dist = c.distance;
            return p;
        }
    }
    return nullptr;
}

}  // namespace StandardConfigurator
