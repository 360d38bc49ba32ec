#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class Product;
class Surface;
class SurfaceType;

// The footprint of a product on the surface it stands on, in the surface's frame.
class SurfaceCollider : public Component {
    SKARVO_TYPE(SurfaceCollider, Component)

public:
    Ref<Product> product;
    bool disableCollision = false;
    std::vector<Ref<SurfaceType>> wallSurfaces;
    // Wall footprint in local x-y: x, y are the right and top edges; the size extends left and down.
    Rect wallCollider{0.5f, 0.5f, 1, 0.5f};
    std::vector<Ref<SurfaceType>> floorSurfaces;
    // Floor footprint in local x-z: x the right edge, y the front edge; height is the depth.
    Rect floorCollider{0.5f, 0.5f, 1, 1};

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnDestroy() override;

    bool fitsOnWall() const { return !wallSurfaces.empty(); }
    bool fitsOnFloor() const { return !floorSurfaces.empty(); }
    bool FitsOnWall(const SurfaceType* type) const;
    bool FitsOnFloor(const SurfaceType* type) const;
    Vector2 localPos() const { return _localPos; }
    Surface* surface() const { return _surface.get(); }
    const Rect& rect() const { return _rect; }
    const Rect& localRect() const { return _localRect; }
    int32_t aabbAngle() const { return _aabbAngle; }
    void SetAabbAngle(int32_t quarterTurns);

    void SetSurface(Surface* targetSurface);
    virtual void SetPosition(Vector2 localPos);
    void PushAgainstLeft(float xMax, float spacing);
    void PushAgainstRight(float xMin, float spacing);
    void PushAgainstDown(float yMin, float spacing);
    void PushAgainstUp(float yMax, float spacing);
    void SnapAlligned(SurfaceCollider* other, float bias, float spacing);
    void SnapSolid(SurfaceCollider* other, float bias, float spacing);
    void KeepInsideSurface(float spacing);
    std::vector<SurfaceCollider*> GetCollisions(bool force = false);
    bool CollidesWithAnything(bool force = false);

    // Takes the collider off its surface's list while keeping `surface` (undoable delete).
    void Unregister();
    // Puts it back on its surface's list.
    void Reregister();

private:
    void UpdateCache();
    bool IsRegistered() const;
    bool CanCollide(bool force) const;
    Rect CollisionRect() const;
    bool Hits(const SurfaceCollider* other, const Rect& shrunk) const;

    Vector2 _localPos;
    Ref<Surface> _surface;
    Rect _rect;
    Rect _localRect;
    int32_t _aabbAngle = 0;
};

}  // namespace StandardConfigurator
