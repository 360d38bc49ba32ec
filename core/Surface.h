#pragma once
#include <vector>

#include "core/SurfaceHit.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class Product;
class SurfaceCollider;
class SurfaceType;

// A rectangle (wall, floor, the top of a sideboard) that products stand on.
// Its frame: origin at the object's position, x and y along its right and up
// axes, the forward axis as normal; centred on the origin.
class Surface : public Component {
    SKARVO_TYPE(Surface, Component)

public:
    Vector2 size{1, 1};
    Ref<SurfaceType> surfaceType;
    Ref<Product> product;
    std::vector<Ref<SurfaceCollider>> objects;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;

    Vector2 extents() const { return size * 0.5f; }
    Plane ToPlane() const;
    Rect ToRect() const;
    bool CollidesWithAnything(const Rect& rect) const;
    Vector2 WorldToLocal(const Vector3& world) const;
    Vector3 LocalToWorld(Vector2 local) const;
    bool Raycast(const Ray& ray, SurfaceHit& hit) const;
};

// Picks the surface a ray points at among candidates.
struct SurfaceExtensions {
    static Surface* GetBestMatch(const std::vector<Surface*>& surfaces, const Ray& ray);
};

}  // namespace StandardConfigurator
