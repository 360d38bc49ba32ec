/*
 * Reduces repeated drag calls to one OnDragStart and one OnDragEnd per drag, and tracks whether
 * the product touches something unrelated to it. The collision flag is cleared in each FixedUpdate
 * and set again by trigger contacts, so it lapses once contacts stop.
 */
#include "core/Draggable.h"

#include <algorithm>

#include "core/Product.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace StandardConfigurator {

SKARVO_DEFINE_TYPE(Draggable)

Draggable::~Draggable() = default;

void Draggable::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("spawning", spawning);
}

Product* Draggable::product() {
    if (!_product) _product = gameObject()->GetComponent<Product>();
    return _product.get();
}

void Draggable::FixedUpdate() {
    _isColliding = false;
    _collidingWith = nullptr;
}

void Draggable::OnTriggerStay(Collider& other) { OnTriggerContact(other); }

void Draggable::OnTriggerContact(Collider& other) {
    // The first unrelated contact is kept until the next clear.
    if (_isColliding) return;
    Product* own = product();
    Product* otherProduct = other.gameObject()->GetComponentInParent<Product>();
    // A product never collides with itself, nor with what it carries or what carries it.
    if (otherProduct && otherProduct == own) return;
    std::vector<Product*> related;
    if (own) {
        related = own->GetSupportedProducts(true);
        own->AddSupportProducts(related);
    }
    // A collider that belongs to no product also counts as a collision, and collidingWith then
    // stays null.
    if (!otherProduct || std::find(related.begin(), related.end(), otherProduct) == related.end()) {
        _isColliding = true;
        _collidingWith = otherProduct;
    }
}

void Draggable::OnPress(bool isDown) {
    if (isDown || !_dragging) return;
    _current = nullptr;
    _dragging = false;
    // Runs with dragging already false but spawning not yet cleared, so an override can still read
    // it.
    OnDragEnd();
    spawning = false;
}

void Draggable::OnDrag() {
    if (_dragging) return;
    _dragging = true;
    _current = this;
    OnDragStart();
}

}  // namespace StandardConfigurator
