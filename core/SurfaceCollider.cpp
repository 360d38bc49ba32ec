/*
 * Keeps a product's rectangular footprint in step with its place on a surface, and uses it to
 * push, snap and test for collisions. SetSurface enters the collider in the surface's object list
 * and orients it, but leaves the cached rectangles alone, so a SetPosition has to follow.
 * SetPosition moves the transform and refreshes the caches. The push and snap methods read those
 * caches and end in SetPosition, while collision tests compare against the other colliders in the
 * surface's list.
 */
#include "core/SurfaceCollider.h"

#include <algorithm>
#include <cmath>

#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceType.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(SurfaceCollider)

namespace {
constexpr float kCollisionMargin = 0.001f;

bool Contains(const std::vector<Ref<SurfaceType>>& list, const SurfaceType* type) {
    // Without this test, an empty reference in the list would match a surface that has no type.
    if (!type) return false;
    for (auto& t : list)
        if (t.get() == type) return true;
    return false;
}

// Each turn is 90 degrees counter-clockwise, so (1, 0) becomes (0, 1). Five turns act like one; a
// negative count leaves the vector as it is.
Vector2 QuarterTurns(Vector2 v, int32_t turns) {
    if (turns < 0) return v;
    for (int i = 0; i < turns % 4; ++i) v = {-v.y, v.x};
    return v;
}
}  // namespace

void SurfaceCollider::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("disableCollision", disableCollision);
    r.Field("wallSurfaces", wallSurfaces);
    r.Field("wallCollider", wallCollider);
    r.Field("floorSurfaces", floorSurfaces);
    r.Field("floorCollider", floorCollider);
}

// The product sets itself when it wakes; a collider added to an awake product finds it here.
void SurfaceCollider::Awake() {
    if (!product) product = gameObject()->GetComponent<Product>();
}

bool SurfaceCollider::FitsOnWall(const SurfaceType* type) const { return Contains(wallSurfaces, type); }
bool SurfaceCollider::FitsOnFloor(const SurfaceType* type) const { return Contains(floorSurfaces, type); }

bool SurfaceCollider::IsRegistered() const {
    Surface* s = _surface.get();
    if (!s) return false;
    for (auto& c : s->objects)
        if (c.get() == this) return true;
    return false;
}

void SurfaceCollider::Unregister() {
    Surface* s = _surface.get();
    if (!s) return;
    auto& list = s->objects;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }), list.end());
}

// The check keeps the collider from entering the list twice when this is called repeatedly.
void SurfaceCollider::Reregister() {
    if (_surface && !IsRegistered()) _surface->objects.push_back(this);
}

void SurfaceCollider::SetAabbAngle(int32_t quarterTurns) {
    _aabbAngle = quarterTurns;
    if (_surface) UpdateCache();
}

// A surface on the wall list selects the wall footprint; every other case, including no surface,
// uses the floor footprint. The local rectangle is relative to the object, and _rect is the same
// one shifted by _localPos.
void SurfaceCollider::UpdateCache() {
    Surface* s = _surface.get();
    if (s && FitsOnWall(s->surfaceType.get())) {
        // The stored x and y are the right and top edges. The default (0.5, 0.5, 1, 0.5) therefore
        // starts at (-0.5, 0).
        _localRect = {wallCollider.x - wallCollider.width, wallCollider.y - wallCollider.height, wallCollider.width,
                      wallCollider.height};
    } else {
        Vector2 corner = QuarterTurns({floorCollider.x - floorCollider.width, -floorCollider.y}, _aabbAngle);
        Vector2 size = QuarterTurns({floorCollider.width, floorCollider.height}, _aabbAngle);
        // Turning can make a side negative, so the corner moves to the low edge and the side is
        // made positive. One turn of the default floor footprint gives corner (0.5, -0.5) and size
        // (-1, 1), which becomes corner (-0.5, -0.5) and size (1, 1).
        if (size.x < 0) {
            size.x = -size.x;
            corner.x -= size.x;
        }
        if (size.y < 0) {
            size.y = -size.y;
            corner.y -= size.y;
        }
        _localRect = {corner.x, corner.y, size.x, size.y};
    }
    _rect = {_localRect.x + _localPos.x, _localRect.y + _localPos.y, _localRect.width, _localRect.height};
}

void SurfaceCollider::SetSurface(Surface* target) {
    if (target == _surface.get()) return;
    // Must run before _surface changes, because Unregister searches the list of the surface that
    // _surface names.
    if (IsRegistered()) Unregister();
    _surface = target;
    if (!target || IsRegistered()) return;
    target->objects.push_back(this);
    const SurfaceType* type = target->surfaceType.get();
    if (FitsOnWall(type)) transform()->SetRotation(target->transform()->rotation());
    // Floor placement stands the object up: its up axis along the surface normal.
    if (FitsOnFloor(type)) transform()->SetRotation(target->transform()->rotation() * Quaternion::Euler(90, 0, 0));
}

void SurfaceCollider::SetPosition(Vector2 localPos) {
    Surface* s = _surface.get();
    if (!s) {
        Log::Warning("No surface set. Set surface with SetSurface before positioning.", this);
        return;
    }
    _localPos = localPos;
    transform()->SetPosition(s->LocalToWorld(localPos));
    if (Product* p = product.get()) p->UpdateAttachedPositions(true);
    UpdateCache();
}

// Puts the left edge at xMax plus spacing. _localRect.x is the offset from the position to that
// edge: with xMax 2, spacing 0.1 and offset -0.5, the position becomes 2.6 and the edge lies at
// 2.1.
void SurfaceCollider::PushAgainstLeft(float xMax, float spacing) {
    SetPosition({xMax - _localRect.x + spacing, _localPos.y});
}

void SurfaceCollider::PushAgainstRight(float xMin, float spacing) {
    SetPosition({xMin - (_localRect.x + _localRect.width) - spacing, _localPos.y});
}

void SurfaceCollider::PushAgainstDown(float yMin, float spacing) {
    SetPosition({_localPos.x, yMin - _localRect.y + spacing});
}

void SurfaceCollider::PushAgainstUp(float yMax, float spacing) {
    SetPosition({_localPos.x, yMax - (_localRect.y + _localRect.height) - spacing});
}

void SurfaceCollider::SnapAlligned(SurfaceCollider* other, float bias, float spacing) {
    if (!other) return;
    // Copies, because every push rewrites _rect and the later tests must see the edges as they
    // were at the start. Each push sets its axis outright, so the last match on an axis wins.
    const Rect r = _rect, o = other->rect();
    if (std::fabs(r.xMin() - o.xMax()) < bias) PushAgainstLeft(o.xMax(), spacing);
    if (std::fabs(r.xMax() - o.xMin()) < bias) PushAgainstRight(o.xMin(), spacing);
    if (std::fabs(r.xMin() - o.xMin()) < bias) PushAgainstLeft(o.xMin(), 0);
    if (std::fabs(r.xMax() - o.xMax()) < bias) PushAgainstRight(o.xMax(), 0);
    if (std::fabs(r.yMin() - o.yMax()) < bias) PushAgainstDown(o.yMax(), spacing);
    if (std::fabs(r.yMax() - o.yMin()) < bias) PushAgainstUp(o.yMin(), spacing);
    if (std::fabs(r.yMin() - o.yMin()) < bias) PushAgainstDown(o.yMin(), 0);
    if (std::fabs(r.yMax() - o.yMax()) < bias) PushAgainstUp(o.yMax(), 0);
}

void SurfaceCollider::SnapSolid(SurfaceCollider* other, float bias, float spacing) {
    if (!other) return;
    const Rect r = _rect, o = other->rect();
    const float margin = spacing + bias;
    // Each entry is how far this footprint must move to clear the other by the margin on one side.
    // If one is zero or less, the two are already far enough apart. With the other spanning x 0 to
    // 1, this one 0.9 to 1.9 and a margin of 0.1, the first two are 0.2 and 2.0, so moving right
    // is the shorter way out.
    const float pen[4] = {o.xMax() - r.xMin() + margin, r.xMax() - o.xMin() + margin, o.yMax() - r.yMin() + margin,
                          r.yMax() - o.yMin() + margin};
    for (float p : pen)
        if (p <= 0) return;
    int pick = 0;
    // The strict comparison lets the earlier side win a tie.
    for (int i = 1; i < 4; ++i)
        if (pen[i] < pen[pick]) pick = i;
    switch (pick) {
        case 0: PushAgainstLeft(o.xMax(), spacing); break;
        case 1: PushAgainstRight(o.xMin(), spacing); break;
        case 2: PushAgainstDown(o.yMax(), spacing); break;
        default: PushAgainstUp(o.yMin(), spacing); break;
    }
    // The push has settled one axis; along the other, edges within bias are lined up without
    // spacing.
    if (pick <= 1) {
        if (std::fabs(r.yMin() - o.yMin()) < bias) PushAgainstDown(o.yMin(), 0);
        if (std::fabs(r.yMax() - o.yMax()) < bias) PushAgainstUp(o.yMax(), 0);
    } else {
        if (std::fabs(r.xMin() - o.xMin()) < bias) PushAgainstLeft(o.xMin(), 0);
        if (std::fabs(r.xMax() - o.xMax()) < bias) PushAgainstRight(o.xMax(), 0);
    }
}

void SurfaceCollider::KeepInsideSurface(float spacing) {
    Surface* s = _surface.get();
    if (!s) return;
    // Tested against the rectangle before any push. If the footprint sticks out on both sides of
    // an axis, both pushes run and the right or top one decides.
    const Rect r = _rect, bounds = s->ToRect();
    if (r.xMin() < bounds.xMin()) PushAgainstLeft(bounds.xMin(), spacing);
    if (r.xMax() > bounds.xMax()) PushAgainstRight(bounds.xMax(), spacing);
    if (r.yMin() < bounds.yMin()) PushAgainstDown(bounds.yMin(), spacing);
    if (r.yMax() > bounds.yMax()) PushAgainstUp(bounds.yMax(), spacing);
}

// force lifts only this collider's own flag; Hits still skips others that have disableCollision
// set.
bool SurfaceCollider::CanCollide(bool force) const { return _surface && (!disableCollision || force); }

// The footprint shrunk by the margin, so touching footprints do not collide.
Rect SurfaceCollider::CollisionRect() const {
    // A footprint from 0 to 1 is tested as 0.001 to 0.999.
    return {_rect.x + kCollisionMargin, _rect.y + kCollisionMargin, _rect.width - 2 * kCollisionMargin,
            _rect.height - 2 * kCollisionMargin};
}

bool SurfaceCollider::Hits(const SurfaceCollider* other, const Rect& shrunk) const {
    return other && other != this && !other->disableCollision && other->rect().Overlaps(shrunk);
}

std::vector<SurfaceCollider*> SurfaceCollider::GetCollisions(bool force) {
    std::vector<SurfaceCollider*> out;
    if (!CanCollide(force)) return out;
    const Rect shrunk = CollisionRect();
    for (auto& c : _surface->objects)
        if (Hits(c.get(), shrunk)) out.push_back(c.get());
    return out;
}

bool SurfaceCollider::CollidesWithAnything(bool force) {
    if (!CanCollide(force)) return false;
    const Rect shrunk = CollisionRect();
    for (auto& c : _surface->objects)
        if (Hits(c.get(), shrunk)) return true;
    return false;
}

void SurfaceCollider::OnDestroy() {
    if (IsRegistered()) Unregister();
}

}  // namespace StandardConfigurator
