/*
 * Shows, while a product is dragged, how much room is left on either side of it along its surface.
 * Each LateUpdate measures afresh: Measure finds the nearest obstacle or surface end to the left
 * and right in the surface's own coordinates, and stores both ends in world space with a text.
 * Place then projects those ends through the main camera and lays a line, a plate and a label
 * between them. Start builds these widgets once; afterwards they are hidden through their alpha,
 * not destroyed.
 */
#include "app/DragDimensions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "catalogue/Measurer.h"
#include "core/Draggable.h"
#include "core/Product.h"
#include "core/Surface.h"
#include "core/SurfaceCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/UIImage.h"
#include "platform/scene/ClassInstance.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UITexture.h"

SKARVO_DEFINE_TYPE(DragDimensions)

using StandardConfigurator::Draggable;
using StandardConfigurator::Surface;
using StandardConfigurator::SurfaceCollider;

namespace {
constexpr int kFontSize = 15;
constexpr int kPadding = 8;
constexpr int kPlateHeight = 28;
const Color kInk(0.122f, 0.137f, 0.157f, 1);  // #1f2328

// A single white pixel, so that the widget's colour alone decides the tint and its dimensions the
// size.
std::shared_ptr<UIImage> White() {
    auto image = std::make_shared<UIImage>(1, 1, 4);
    image->pixels = {255, 255, 255, 255};
    return image;
}
}  // namespace

DragDimensions* DragDimensions::instance() {
    return ClassInstance<DragDimensions>::get();
}

std::string DragDimensions::Text(float metres) {
    return Measurer::Centimetres(std::max(0.0f, metres));
}

// Works on footprint rectangles in surface coordinates. Returns false, leaving both gaps as they
// were, when the collider is on no surface.
bool DragDimensions::Measure(SurfaceCollider& collider, Gap& left, Gap& right) {
    Surface* surface = collider.surface();
    if (!surface) return false;
    const Rect own = collider.rect();
    // With no neighbour in the way, the gaps run to the surface's ends, which lie at equal
    // distances either side of its origin.
    float leftEnd = -surface->extents().x, rightEnd = surface->extents().x;
    for (const Ref<SurfaceCollider>& ref : surface->objects) {
        SurfaceCollider* other = ref.get();
        if (!other || other == &collider || !other->gameObject()->activeInHierarchy()) continue;
        const Rect r = other->rect();
        // Only what stands in the same row is in the way.
        if (r.yMax() <= own.yMin() || r.yMin() >= own.yMax()) continue;
        // The nearest neighbour wins: for a product from 0.50 to 1.10, neighbours ending at -0.40
        // and 0.20 give a left end of 0.20, a gap of 0.30. The tolerance keeps a touching
        // neighbour counted despite rounding; one overlapping the product by more bounds neither
        // side.
        if (r.xMax() <= own.xMin() + 1e-4f) leftEnd = std::max(leftEnd, r.xMax());
        if (r.xMin() >= own.xMax() - 1e-4f) rightEnd = std::min(rightEnd, r.xMin());
    }
    // Along the footprint's lower edge (the floor line on a wall), clear of the product itself.
    const float edge = own.yMin();
    auto fill = [&](Gap& gap, float a, float b) {
        gap.shown = true;
        // Negative when the product reaches past the surface's end or slightly into a neighbour;
        // shown as zero.
        gap.metres = std::max(0.0f, b - a);
        gap.text = Text(gap.metres);
        gap.from = surface->LocalToWorld({a, edge});
        gap.to = surface->LocalToWorld({b, edge});
    };
    fill(left, leftEnd, own.xMin());
    fill(right, own.xMax(), rightEnd);
    return true;
}

// The depths stack the line lowest, the plate over it and the text on top, so the plate interrupts
// the line behind the number.
DragDimensions::Face DragDimensions::MakeFace(GameObject* root, const char* name) {
    World& world = World::Current();
    GameObject* object = world.CreateGameObject(name, root->transform());
    auto* line = object->AddComponent<UITexture>();
    line->SetImage(White());
    line->color = kInk;
    line->depth = 1;

    GameObject* plateObject = world.CreateGameObject("Plate", object->transform());
    auto* plate = plateObject->AddComponent<UITexture>();
    plate->SetImage(White());
    plate->color = Color(1, 1, 1, 0.96f);
    plate->depth = 2;

    GameObject* labelObject = world.CreateGameObject("Text", object->transform());
    auto* label = labelObject->AddComponent<UILabel>();
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(kFontSize);
    label->color = kInk;
    label->depth = 3;
    return {line, plate, label};
}

void DragDimensions::Start() {
    ClassInstance<DragDimensions>::Set(this);
    GameObject* root = World::Current().CreateGameObject("Drag dimensions", transform());
    root->AddComponent<UIRoot>();
    _panel = root->AddComponent<UIPanel>();
    _panel->depth = 80;
    _left = MakeFace(root, "Left");
    _right = MakeFace(root, "Right");
}

void DragDimensions::OnDestroy() {
    ClassInstance<DragDimensions>::Forget(this);
}

// The line runs level between the ends' places on the screen, the label on its middle.
void DragDimensions::Place(Face& face, Gap& gap, Camera* camera) {
    UITexture* line = face.line.get();
    UITexture* plate = face.plate.get();
    UILabel* label = face.label.get();
    if (!line || !plate || !label) return;
    Vector3 a, b;
    if (gap.shown && camera) {
        a = camera->WorldToScreenPoint(gap.from);
        b = camera->WorldToScreenPoint(gap.to);
        // A point behind the camera has no usable screen position, so one such end hides the whole
        // gap.
        gap.shown = a.z > 0 && b.z > 0;
    }
    const float alpha = gap.shown ? 1.0f : 0.0f;
    line->SetAlpha(alpha);
    plate->SetAlpha(gap.shown ? 0.96f : 0.0f);
    label->SetAlpha(alpha);
    if (!gap.shown) return;
    if (label->text() != gap.text) label->SetText(gap.text);
    const Vector2 middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // At least one pixel wide, even when both ends project to the same column.
    line->SetDimensions(std::max(1, static_cast<int>(std::fabs(a.x - b.x))), 2);
    line->transform()->SetPosition({middle.x, middle.y, 0});
    // Read after the text is set, since the plate's width follows it: a 40 pixel text gets a 56
    // pixel plate.
    const Vector2 size = label->printedSize();
    plate->SetDimensions(static_cast<int>(size.x) + 2 * kPadding, kPlateHeight);
    plate->transform()->SetPosition({middle.x, middle.y, 0});
    label->transform()->SetPosition({middle.x, middle.y, 0});
}

void DragDimensions::LateUpdate() {
    // Reset first, so that nothing measured in an earlier frame outlives the drag; Place still
    // runs without one, to hide the widgets.
    _gapLeft = Gap();
    _gapRight = Gap();
    Draggable* dragged = Draggable::current();
    StandardConfigurator::Product* product = dragged && dragged->dragging() ? dragged->product() : nullptr;
    SurfaceCollider* collider = product ? product->surfaceCollider() : nullptr;
    if (collider) Measure(*collider, _gapLeft, _gapRight);
    Camera* camera = Camera::main();
    Place(_left, _gapLeft, camera);
    Place(_right, _gapRight, camera);
}
