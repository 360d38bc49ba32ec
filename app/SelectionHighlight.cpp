/*
 * Colours the selected and the hovered product by setting the highlight of their mesh renderers.
 * Each LateUpdate works out both products and whether a drop would be refused, gathers the
 * renderers to tint in a new list, and clears those that were only in the previous one. The order
 * of the Tint calls is the order of priority, since the first call to list a renderer decides its
 * colour. _tinted carries the list from frame to frame until OnDisable clears it.
 */
#include "app/SelectionHighlight.h"

#include <algorithm>
#include <limits>

#include "app/ClickedProductEraser.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ClickManager.h"
#include "core/Draggable.h"
#include "core/Product.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "ui/ProductInspector.h"

using StandardConfigurator::Product;

SKARVO_DEFINE_TYPE(SelectionHighlight)

void SelectionHighlight::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("selectedColor", selectedColor);
    r.Field("hoverColor", hoverColor);
    r.Field("blockedColor", blockedColor);
}

Product* SelectionHighlight::FindHovered() {
    // Tested before touch and interface, so a dragged product counts as hovered even under a
    // finger or over a window.
    if (StandardConfigurator::Draggable* d = StandardConfigurator::Draggable::current()) return d->product();
    // A finger hovers over nothing; a mouse over the interface neither.
    if (Input::pointerIsTouch() || StandardConfigurator::ClickManager::IsPointerOverUI()) return nullptr;
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    // Without a click manager the ray tests all 32 layers.
    auto* clicks = StandardConfigurator::ClickManager::instance;
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(Input::pointerPosition()), hit,
                          std::numeric_limits<float>::infinity(), clicks ? clicks->layerMask : 0xFFFFFFFFu))
        return nullptr;
    // The collider may sit on a part below the product, so the search goes up through the parents.
    return hit.collider->gameObject()->GetComponentInParent<Product>();
}

void SelectionHighlight::Tint(Product* product, const Color& color, std::vector<Ref<MeshRenderer>>& out) {
    if (!product) return;
    std::vector<Product*> group{product};
    for (Product* p : product->GetSupportedProducts(true))
        group.push_back(p);
    for (Product* p : group) {
        std::vector<MeshRenderer*> renderers;
        p->gameObject()->GetComponentsInChildren(renderers);
        for (MeshRenderer* r : renderers) {
            // A renderer already listed keeps its first colour. This also keeps out duplicates
            // where the child trees of the group overlap.
            if (std::find(out.begin(), out.end(), Ref<MeshRenderer>(r)) != out.end()) continue;
            r->highlight = color;
            out.emplace_back(r);
        }
    }
}

void SelectionHighlight::ClearTints() {
    for (auto& r : _tinted)
        if (MeshRenderer* m = r.get()) m->highlight = Color(0, 0, 0, 0);
    _tinted.clear();
}

// An existing inspector has the last word: if it shows no product, the eraser is not asked.
Product* SelectionHighlight::Selected(World& world) {
    // The product inspector shows the selection where there is one; else the stand-in holds it.
    if (ProductInspector* inspector = ProductInspector::instance()) return inspector->currentProduct();
    auto* eraser = world.FindObjectOfType<ClickedProductEraser>();
    return eraser ? eraser->selected() : nullptr;
}

void SelectionHighlight::LateUpdate() {
    Product* selected = Selected(World::Current());
    // An inactive product gets no tint, but whoever holds the selection keeps it.
    if (selected && !selected->gameObject()->activeInHierarchy()) selected = nullptr;
    Product* hovered = FindHovered();
    _hovered = hovered;
    // The drop the release would refuse shows while the product is held there.
    StandardConfigurator::Draggable* dragged = StandardConfigurator::Draggable::current();
    _blocked = dragged && dragged->dragging() && dragged->product() == hovered && !dragged->IsValidPosition();
    std::vector<Ref<MeshRenderer>> now;
    if (_blocked) Tint(hovered, blockedColor, now);
    // The selection's colour wins where both meet.
    Tint(selected, selectedColor, now);
    // Example: the mouse is over a lamp carried by the selected table. The lamp is not the
    // selected product, yet its renderers are already in the list, so they stay in selectedColor.
    if (hovered != selected) Tint(hovered, hoverColor, now);
    // Runs after the new tints are set and touches only renderers that dropped out, so a lasting
    // tint is not interrupted.
    for (auto& r : _tinted)
        if (MeshRenderer* m = r.get(); m && std::find(now.begin(), now.end(), r) == now.end())
            m->highlight = Color(0, 0, 0, 0);
    _tinted = std::move(now);
}

void SelectionHighlight::OnDisable() {
    ClearTints();
}
