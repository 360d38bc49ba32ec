/*
 * Declares a component that records which draggable occupies it, together with the settings that
 * limit what may go there, such as a product list, proxies and points that block it. The static
 * list of points is the registry that SnapPointIndex scans when it rebuilds.
 */
#pragma once
#include <vector>

#include "core/ProductArrayVariable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class DraggableSnap;
class Product;
class SnapPointProxy;

// A pose on a product where another product attaches.
class SnapPoint : public Component {
    SKARVO_TYPE(SnapPoint, Component)

public:
    Event<> onOccupierChanged;
    static std::vector<SnapPoint*> all;
    ProductArrayReference allowedProducts;
    bool collisionCheck = true;
    bool disableDoubles = false;
    // The largest range among points with disableDoubles also sets the index's cell size, so one
    // large value coarsens the grid for all of them.
    float range = 0.01f;
    Ref<DraggableSnap> startProduct;
    bool startProductLocked = false;
    Ref<Product> product;
    std::vector<Ref<SnapPoint>> blockedBy;
    std::vector<Ref<SnapPointProxy>> proxies;

    void Reflect(Reflector& r) override;

    // Asks the virtual occupier() instead of reading _occupier, so an override changes this answer
    // too.
    bool occupied() { return occupier() != nullptr; }
    bool Hidden();

    // Virtual operations in slot order.
    virtual DraggableSnap* occupier() { return _occupier.get(); }
    virtual void SetOccupier(DraggableSnap* value);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    virtual bool IsProductAllowed(Product* product);

protected:
    virtual bool IsDouble();
    void SetProxies(bool occupied);
    bool IsProxiesOccupied();
    bool IsBlocked();

private:
    friend class SnapPointIndex;
    static class SnapPointIndex& Index();
    Ref<DraggableSnap> _occupier;
    bool _hidden = false;
};

}  // namespace StandardConfigurator
