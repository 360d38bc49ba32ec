/*
 * Declares the draggable that holds at most one snap point and, while dragged, tracks the point it
 * would drop onto. The attachment lives in point and changes through SetPoint, which also keeps
 * the snap point's occupier in step. During a drag hoveredPoint takes over as the target, and the
 * release commits it.
 */
#pragma once
#include <cstdint>

#include "core/Draggable.h"
#include "platform/math/Vector2.h"

class Camera;

namespace StandardConfigurator {

class SnapPoint;

// The draggable of a product that attaches to snap points.
class DraggableSnap : public Draggable {
    SKARVO_TYPE(DraggableSnap, Draggable)

public:
    Ref<SnapPoint> point;

    void Reflect(Reflector& r) override;

    // Attachment.
    bool SetPoint(SnapPoint* newPoint);
    void PreviewAtPoint(SnapPoint* p);
    bool FitsOn(SnapPoint* snapPoint);

    // Dragging between snap points.
    uint32_t layerMask();
    Product* lastBlockingProduct() const { return _lastBlockingProduct.get(); }
    void OnDragStart() override;
    void OnDrag() override;
    void OnDragEnd() override;
    bool IsValidPosition() override;
    virtual SnapPoint* GetNearestPoint(Camera* camera, Vector2 mousePosition, float& dist);
    virtual SnapPoint* GetNearestPoint(Camera* camera, Vector2 mousePosition, const std::vector<SnapPoint*>& points,
                                       float& dist);

protected:
    // Decides validity while dragging; null means a release would destroy the product.
    Ref<SnapPoint> hoveredPoint;
    void SetLastBlockingProduct(Product* p);

private:
    bool layerMaskOverride = false;
    uint32_t _layerMask = 0;
    // Starts at -1, which matches no real layer, so the first call builds the mask.
    int32_t cachedLayer = -1;
    Ref<Product> _lastBlockingProduct;
};

}  // namespace StandardConfigurator
