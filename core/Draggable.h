#pragma once
#include "core/IClickable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Collider;

namespace StandardConfigurator {

class Product;

// Abstract base of the two ways a product is dragged (onto snap points, along
// surfaces). Turns a press, a run of drag calls and a release into drag start,
// drag and drag end, and keeps the collision flag that decides whether a drop
// is valid.
class Draggable : public Component, public IClickable {
    SKARVO_TYPE(Draggable, Component)

public:
    ~Draggable() override = 0;

    static Draggable* current() { return _current.get(); }
    bool dragging() const { return _dragging; }
    bool spawning = false;
    bool isColliding() const { return _isColliding; }
    // The product of the contact that set the collision flag, when it belongs to one.
    Product* collidingWith() const { return _collidingWith.get(); }
    Product* product();

    void Reflect(Reflector& r) override;
    void FixedUpdate() override;
    void OnTriggerStay(Collider& other) override;

    // Virtual operations in slot order.
    void OnPress(bool isDown) override;
    virtual void OnDragStart() {}
    void OnDrag() override;
    virtual void OnDragEnd() {}
    void OnClick() override {}
    virtual bool IsValidPosition() { return !_isColliding; }

protected:
    // The trigger-contact hook: sets the collision flag for unrelated products.
    virtual void OnTriggerContact(Collider& other);
    static void SetCurrent(Draggable* d) { _current = d; }
    void SetDragging(bool value) { _dragging = value; }
    void SetColliding(bool value) {
        _isColliding = value;
        if (!value) _collidingWith = nullptr;
    }

private:
    static inline Ref<Draggable> _current;
    bool _dragging = false;
    Ref<Product> _product;
    bool _isColliding = false;
    Ref<Product> _collidingWith;
};

}  // namespace StandardConfigurator
