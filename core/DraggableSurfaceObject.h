#pragma once
#include <cstdint>
#include <vector>

#include "core/Draggable.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

struct Ray;

namespace StandardConfigurator {

class Surface;
class SurfaceCollider;

// The draggable of a product that stands against a wall or on a floor: it
// follows the pointer across the best surface under it, snaps to its
// neighbours there, stays inside the surface and may be pinned to one edge.
class DraggableSurfaceObject : public Draggable {
    SKARVO_TYPE(DraggableSurfaceObject, Draggable)

public:
    enum class Direction : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
    enum class SnapType : int32_t { None = 0, Alligned = 1, Solid = 2 };

    // Distance to a neighbour's edge under which snapping takes over.
    static constexpr float kSnapBias = 0.03f;
    // Gap kept to the surface's edges while dragging.
    static constexpr float kSurfaceMargin = 0.01f;

    SnapType snapType = SnapType::Alligned;
    float snapSpacing = 0;
    Direction push = Direction::None;
    float pushOffset = 0.01f;

    void Reflect(Reflector& r) override;

    SurfaceCollider* surfaceCollider();
    void ForcePush(Direction direction);
    void Revert();

    // Virtual operations in slot order.
    void OnPress(bool isDown) override;
    void OnDrag() override;
    void OnDragEnd() override;
    bool IsValidPosition() override;
    virtual bool IsInsideSurfaceRect(const Rect& surfaceRect);

protected:
    Vector2 startPos;
    Ref<Surface> startSurface;

private:
    // Surfaces of the collider's kinds, minus the ones this product carries
    // (standing on them would make it carry itself).
    void CollectCandidates(std::vector<Surface*>& out);
    void SnapToNeighbours(Surface* target);
    // Through the pointer now, or where the current press began.
    static bool PointerRay(Ray& ray, bool atPress = false);

    Ref<SurfaceCollider> _surfaceCollider;
    Vector2 offset;
    std::vector<Surface*> _candidates;  // reused every drag frame
    std::vector<Product*> _carried;     // reused every drag frame
};

}  // namespace StandardConfigurator
