/*
 * Follows the inspector's current product and offers to copy it to either side of itself on its
 * surface. LateUpdate tests again for room when the product or its position changes, but places
 * the buttons every frame, since the camera can move while the product stands still. A click leads
 * to Spawn, which repeats the tests, turns the product and what it carries into records, shifts
 * the first record by one width and builds new products from them. The whole copy is recorded as a
 * single undo step.
 */
#include "ui/Duplicator.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SerializedProduct.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoProduct.h"
#include "core/MultiCommand.h"
#include "core/RuntimeUndo.h"
#include "core/SpawnCommand.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/input/Screen.h"
#include "platform/math/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "ui/ProductInspector.h"
#include "ui/ProductScreenRect.h"

SKARVO_DEFINE_TYPE(Duplicator)

using StandardConfigurator::CommandPtr;
using StandardConfigurator::MultiCommand;
using StandardConfigurator::Product;
using StandardConfigurator::RuntimeUndo;
using StandardConfigurator::SpawnCommand;
using StandardConfigurator::Surface;
using StandardConfigurator::SurfaceCollider;

namespace {
// Surface x offset of the copy: +w on the left, -w on the right.
float Offset(SurfaceCollider* col, Duplicator::Side side) {
    // With a width of 0.6, Left gives +0.6 and Right gives -0.6. These are surface directions;
    // PlaceButtons works out where they lie on the screen.
    const float w = col->rect().width;
    return side == Duplicator::Side::Left ? w : -w;
}

// SetActive is called only on a real change, and a missing button is ignored.
void Show(UIButton* b, bool show) {
    if (b && b->gameObject()->activeSelf() != show) b->gameObject()->SetActive(show);
}

constexpr float kGap = 8;  // between a button and the module or a panel, in pixels
}  // namespace

Duplicator* Duplicator::instance() {
    return ClassInstance<Duplicator>::get();
}

void Duplicator::Reflect(Reflector& r) {
    Component::Reflect(r);
    r.Field("buttonLeft", buttonLeft);
    r.Field("buttonRight", buttonRight);
    r.Field("keepClearOf", keepClearOf);
}

void Duplicator::Awake() {
    ClassInstance<Duplicator>::Set(this);
    if (UIButton* b = buttonLeft.get())
        b->onClick.AddListener([this] {
            Spawn(Side::Left);
        });
    if (UIButton* b = buttonRight.get())
        b->onClick.AddListener([this] {
            Spawn(Side::Right);
        });
}

// Hidden here because LateUpdate reacts to changes only: with nothing selected from the start, the
// product equals the empty _lastProduct and UpdateShownState is not called.
void Duplicator::Start() {
    Show(buttonLeft.get(), false);
    Show(buttonRight.get(), false);
}

void Duplicator::OnDestroy() {
    ClassInstance<Duplicator>::Forget(this);
}

void Duplicator::LateUpdate() {
    ProductInspector* inspector = ProductInspector::instance();
    SkarvoProduct* p = inspector ? inspector->currentProduct() : nullptr;
    // Without a product the default position is used, so an empty selection compares equal on the
    // next frame and is handled once.
    const Vector3 pos = p ? p->transform()->position() : Vector3();
    if (p != _lastProduct.get() || !(pos == _lastPos)) {
        UpdateShownState(p);
        _lastProduct = p;
        _lastPos = pos;
    }
    PlaceButtons();
}

// The order matters: the null test guards everything after it, and IsSurfaceObject comes before
// the collider is dereferenced. Free and PlaceButtons use the collider and its surface unchecked,
// so they may be called only for a product that passed here.
bool Duplicator::Offered(SkarvoProduct* product) {
    return product && product->gameObject()->activeInHierarchy() && product->IsRoot() && product->duplicatable &&
           product->IsDraggable() && product->IsSurfaceObject() && product->surfaceCollider()->surface();
}

bool Duplicator::Free(SkarvoProduct* product, Side side) {
    SurfaceCollider* col = product->surfaceCollider();
    Surface* surface = col->surface();
    Rect test = col->rect();
    // A module at x 1.0 with width 0.6 ends at 1.6. Its left copy is tested from 1.6 to 2.19, not
    // 2.2, so a neighbour that starts exactly at 2.2 does not count as a collision.
    test.x += Offset(col, side);
    test.width -= 0.01f;
    test.height -= 0.01f;
    // A copy must also stay on the surface, not only clear of its neighbours.
    const Rect room = surface->ToRect();
    // The 0.005 of slack on every edge keeps rounding from rejecting a copy that ends flush with
    // the surface.
    const bool inside = test.xMin() >= room.xMin() - 0.005f && test.xMax() <= room.xMax() + 0.005f &&
                        test.yMin() >= room.yMin() - 0.005f && test.yMax() <= room.yMax() + 0.005f;
    return inside && !surface->CollidesWithAnything(test);
}

void Duplicator::UpdateShownState(SkarvoProduct* product) {
    // When the product is not offered, the && below skips Free, which could not cope with a null
    // product or a missing surface.
    const bool offered = Offered(product);
    Show(buttonLeft.get(), offered && Free(product, Side::Left));
    Show(buttonRight.get(), offered && Free(product, Side::Right));
}

void Duplicator::PlaceButtons() {
    SkarvoProduct* p = _lastProduct.get();
    Camera* camera = Camera::main();
    Rect box;
    // Returning here leaves the buttons where they were; whether they show is decided in
    // UpdateShownState.
    if (!p || !camera || !Offered(p) || !ProductScreenRect::Of(p, *camera, box)) return;
    SurfaceCollider* col = p->surfaceCollider();
    Surface* surface = col->surface();
    const Vector2 centre = col->rect().center();
    transform()->SetPosition(surface->LocalToWorld(centre));
    // Which way on the screen each copy would go: its arrow stands on that side of the module.
    const bool leftGoesLeft =
        camera->WorldToScreenPoint(surface->LocalToWorld(centre + Vector2(Offset(col, Side::Left), 0))).x <
        camera->WorldToScreenPoint(surface->LocalToWorld(centre + Vector2(Offset(col, Side::Right), 0))).x;
    for (Side side : {Side::Left, Side::Right}) {
        UIButton* b = (side == Side::Left ? buttonLeft : buttonRight).get();
        if (!b || !b->gameObject()->activeSelf()) continue;
        UIWidget* w = b->gameObject()->GetComponent<UIWidget>();
        // A button without a widget counts as a point, with no size of its own.
        const Vector2 half = w ? w->worldRect().size() * 0.5f : Vector2();
        // If the view reverses the surface's x axis, leftGoesLeft is false: the Left button then
        // gets onLeft false and stands on the right, and the Right button stands on the left.
        const bool onLeft = (side == Side::Left) == leftGoesLeft;
        // Beside the module on its side; where a panel takes that place, over or under its corner.
        const float edge = onLeft ? box.xMin() + half.x : box.xMax() - half.x;
        // In order of preference. For a module from 400 to 600 pixels and a button 40 wide, the
        // left side place is centred at 400 - 8 - 20 = 372, and the two fallback places at 420,
        // flush with the module's left edge.
        const Vector2 places[] = {
            {onLeft ? box.xMin() - kGap - half.x : box.xMax() + kGap + half.x, box.center().y},
            {edge, box.yMax() + kGap + half.y},
            {edge, box.yMin() - kGap - half.y},
        };
        // The side place is the result when none of the three passes the tests below.
        Vector2 at = KeepClear(places[0], half, box);
        for (const Vector2& place : places) {
            const Vector2 cleared = KeepClear(place, half, box);
            // Moving a place clear of one panel, or into the screen, can push it onto the module
            // or onto another panel, so the moved position is tested and not the wished one.
            if (Rect(cleared - half, half * 2.0f).Overlaps(box) || OverPanel(cleared, half)) continue;
            at = cleared;
            break;
        }
        b->transform()->SetPosition({at.x, at.y, 0});
        if (UILabel* arrow = b->gameObject()->GetComponentInChildren<UILabel>())
            arrow->SetText(onLeft ? "\u2190" : "\u2192");
    }
}

// Tests against the bare panel, without the kGap margin that KeepClear adds.
bool Duplicator::OverPanel(Vector2 at, Vector2 half) const {
    const Rect button(at - half, half * 2.0f);
    for (const Ref<UIWidget>& panel : keepClearOf) {
        Rect area;
        if (ProductScreenRect::Shown(panel.get(), area) && button.Overlaps(area)) return true;
    }
    return false;
}

Vector2 Duplicator::KeepClear(Vector2 at, Vector2 half, const Rect& product) const {
    // Panels are handled in list order and each one moves the button sideways only, so a later
    // panel can push it back over an earlier one. PlaceButtons therefore checks the result with
    // OverPanel.
    for (const Ref<UIWidget>& panel : keepClearOf) {
        Rect area;
        if (!ProductScreenRect::Shown(panel.get(), area)) continue;
        const Rect button(at - half, half * 2.0f);
        // The panel is grown by the gap on all four sides. For a panel from 0 to 300 with the
        // module to its right, a button 40 wide ends up centred at 300 + 8 + 20 = 328.
        if (!button.Overlaps(Rect(area.x - kGap, area.y - kGap, area.width + 2 * kGap, area.height + 2 * kGap)))
            continue;
        // Out on the side of the panel that faces the module.
        at.x = product.center().x >= area.center().x ? area.xMax() + kGap + half.x : area.xMin() - kGap - half.x;
    }
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // std::clamp needs its low bound to be no greater than its high one, which the half-screen
    // terms ensure. On a screen 40 wide with a half width of 20, the bounds 28 and 12 both become
    // 20, the centre.
    at.x = std::clamp(at.x, std::min(half.x + kGap, w * 0.5f), std::max(w - half.x - kGap, w * 0.5f));
    at.y = std::clamp(at.y, std::min(half.y + kGap, h * 0.5f), std::max(h - half.y - kGap, h * 0.5f));
    return at;
}

SkarvoProduct* Duplicator::Spawn(Side side) {
    return Spawn(_lastProduct.get(), side);
}

SkarvoProduct* Duplicator::Spawn(SkarvoProduct* original, Side side) {
    // Tested again here because the public overload takes any product, and because the
    // surroundings may have changed since the buttons were last updated.
    if (!Offered(original) || !Free(original, side)) return nullptr;
    // The original goes in first, so that the first record and the first product made are the root
    // of the copy.
    std::vector<Product*> tree{original};
    original->AddSupportedProducts(tree, true);
    std::vector<SerializedProduct> records;
    records.reserve(tree.size());
    for (Product* p : tree)
        records.emplace_back(p, tree);
    // Only the root's record is moved; the records of what it carries keep their own local
    // positions.
    records.front().localPos.x += Offset(original->surfaceCollider(), side);

    const std::vector<Surface*> room = SerializedProduct::RoomSurfaces();
    std::vector<Product*> made;
    made.reserve(records.size());
    std::vector<CommandPtr> spawns;
    for (const SerializedProduct& r : records) {
        // Each record is built with the products made before it. A failed one is still stored, as
        // null, so that made keeps the same order and indices as the records; the spawn commands
        // leave it out.
        Product* p = r.Deserialize(made, room);
        made.push_back(p);
        if (p) spawns.push_back(std::make_shared<SpawnCommand>(p));
    }
    // The cast gives null for a null entry too, so a root that could not be built ends in the
    // clean-up below, before any undo step is recorded.
    auto* copy = dynamic_cast<SkarvoProduct*>(made.front());
    if (!copy || !copy->surfaceCollider() || !copy->surfaceCollider()->surface()) {
        // A copy that found no place is taken away whole rather than left floating.
        for (Product* p : made)
            if (p) World::Current().Destroy(p->gameObject());
        return nullptr;
    }
    if (auto* dragger = dynamic_cast<SkarvoDraggableSurfaceObject*>(copy->draggable())) dragger->CheckGrounded();
    // One command wraps all the spawns, so undoing it covers the copy together with everything it
    // carries.
    auto duplicate = std::make_shared<MultiCommand>("Duplicate", std::move(spawns));
    duplicate->description = SkarvoProduct::StepName(copy, "UNDO_STEP_DUPLICATE", "duplicate #");
    RuntimeUndo::Record(duplicate);
    CatalogueServices::RefreshMeasurer();
    copy->OnClick();
    return copy;
}
