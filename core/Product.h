#pragma once
#include <cstdint>
#include <vector>

#include "core/IClickable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator {

class Draggable;
class SnapPoint;
class Surface;
class SurfaceCollider;

// A placed product (or a template of one). Carried by a snap point of another
// product or by a surface; knows what it carries.
class Product : public Component, public IClickable {
    SKARVO_TYPE(Product, Component)

public:
    Ref<Product> sourcePrefab;
    bool spawnWithStartProducts = true;

    // Every product that has woken and not been destroyed, in wake order.
    static std::vector<Product*> all;

    void Reflect(Reflector& r) override;

    SurfaceCollider* surfaceCollider();
    SurfaceCollider* surfaceObject() { return surfaceCollider(); }
    Draggable* draggable();
    const std::vector<SnapPoint*>& snapPoints();
    const std::vector<Surface*>& surfaces();
    bool IsSurfaceObject() { return surfaceCollider() != nullptr; }
    bool IsDraggable() { return draggable() != nullptr; }

    // Support relations.
    Product* GetSupportProduct();
    void AddSupportProducts(std::vector<Product*>& list);
    std::vector<Product*> GetSupportProducts();
    bool IsRoot() { return GetSupportProduct() == nullptr; }
    Product* GetSupportRoot();
    void AddSupportedProducts(std::vector<Product*>& list, bool recursive);
    std::vector<Product*> GetSupportedProducts(bool recursive);
    void UpdatePosition();
    void UpdateAttachedPositions(bool recursive);
    int32_t GetID() const;
    static Product* GetFromID(int32_t id);

    // Virtual operations in slot order.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnPress(bool isDown) override {}
    void OnClick() override {}
    void OnDrag() override {}
    virtual bool HasSupportedProducts();
    virtual bool FitsOn(Product* parent);

private:
    Ref<SurfaceCollider> _surfaceCollider;
    // The object's component list version at the last surface collider lookup.
    bool _lookedUp = false;
    unsigned _lookupVersion = 0;
    Ref<Draggable> _draggable;
    std::vector<SnapPoint*> _snapPoints;
    std::vector<Surface*> _surfaces;
    bool _snapPointsCached = false;
    bool _surfacesCached = false;
};

}  // namespace StandardConfigurator
