#include "catalogue/SkarvoDraggableSnap.h"

#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ClickManager.h"
#include "core/MultiCommand.h"
#include "core/RuntimeUndo.h"
#include "core/SetSnapCommand.h"
#include "core/SnapPoint.h"
#include "core/SpawnCommand.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"

using namespace StandardConfigurator;

SKARVO_DEFINE_TYPE(SkarvoDraggableSnap)

namespace {
const bool g_reset = (World::AddResetHook([] {
                          SkarvoDraggableSnap::onDragStart.Clear();
                          SkarvoDraggableSnap::onDrag.Clear();
                          SkarvoDraggableSnap::onDragEnd.Clear();
                      }),
                      true);

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

void SkarvoDraggableSnap::Reflect(Reflector& r) {
    DraggableSnap::Reflect(r);
    r.Field("locked", locked);
}

void SkarvoDraggableSnap::OnDragStart() {
    if (locked) return;
    if (!onDragStart.empty()) onDragStart.Invoke(this);
    if (!onDrag.empty()) onDrag.Invoke(this, point.get());
    _startPoint = point.get();
    // An obstacle met in an earlier drag is not this drop's reason.
    SetLastBlockingProduct(nullptr);
    DraggableSnap::OnDragStart();
}

void SkarvoDraggableSnap::OnDrag() {
    if (locked) {
        OnLockedDrag();
        return;
    }
    auto* furniture = dynamic_cast<SkarvoProduct*>(product());
    if (furniture && furniture->lockToParentProduct) {
        if (!dragging()) {
            SetDragging(true);
            SetCurrent(this);
            OnDragStart();
        }
        SnapPoint* start = _startPoint.get();
        if (start && start->product)
            DragAmongParentPoints();
        else
            DraggableSnap::OnDrag();  // a new product has no parent to stay on yet
    } else {
        DraggableSnap::OnDrag();
    }
    if (!onDrag.empty()) onDrag.Invoke(this, hoveredPoint.get());
}

// Hands the press to the product this one hangs on, so that one moves instead.
bool SkarvoDraggableSnap::OnLockedDrag() {
    SnapPoint* p = point.get();
    Product* parent = p ? p->product.get() : nullptr;
    ClickManager* manager = ClickManager::instance;
    if (!parent || !manager) return false;
    std::vector<IClickable*> receivers{parent};
    if (Draggable* d = parent->draggable()) receivers.push_back(d);
    manager->SimulateClick(receivers);
    return true;
}

// A product locked to its parent shows at the parent's point nearest the pointer, however far away that is.
void SkarvoDraggableSnap::DragAmongParentPoints() {
    Camera* camera = Camera::main();
    Product* parent = _startPoint->product.get();
    if (!camera || !parent) return;
    float dist = Mathf::Infinity;
    hoveredPoint = GetNearestPoint(camera, Input::pointerPosition(), parent->snapPoints(), dist);
    if (SnapPoint* hovered = hoveredPoint.get()) PreviewAtPoint(hovered);
}

void SkarvoDraggableSnap::OnDragEnd() {
    if (locked) return;
    if (SnapPoint* p = point.get(); p && p->startProductLocked && p->occupier() == this) return;
    if (!onDrag.empty()) onDrag.Invoke(this, nullptr);
    SnapPoint* hovered = hoveredPoint.get();
    SnapPoint* start = _startPoint.get();
    Product* blocking = lastBlockingProduct();

    if (hovered == start) {
        if (!hovered) {
            // A new product that never reached a place it may take.
            if (blocking) ShowBlockedByMessage(blocking);
            DestroyWithCarried();
            return;
        }
        SetPoint(start);
    } else if (!hovered) {
        // Dropped where it cannot go: removed, undoably, from where it came.
        if (blocking) ShowBlockedByMessage(blocking);
        auto* furniture = dynamic_cast<SkarvoProduct*>(product());
        if (furniture && furniture->group()) {
            // The group's removal takes what sits on the group's points; put
            // this one back there so it goes (and comes back) with the rest.
            SetPoint(start);
        } else {
            point = start;
        }
        if (furniture)
            furniture->Erase();
        else
            DestroyWithCarried();
        return;
    } else {
        SetPoint(hovered);
        RecordPlacement(start, hovered);
    }
    if (!onDragEnd.empty()) onDragEnd.Invoke(this);
}

void SkarvoDraggableSnap::RecordPlacement(SnapPoint* from, SnapPoint* to) {
    Product* own = product();
    if (from) {
        auto move = std::make_shared<SetSnapCommand>(this, from, to);
        move->description = SkarvoProduct::StepName(own, "UNDO_STEP_MOVE", "move #");
        RuntimeUndo::Record(move);
        return;
    }
    if (!own) return;
    std::vector<CommandPtr> spawns{std::make_shared<SpawnCommand>(own)};
    for (Product* p : own->GetSupportedProducts(true))
        spawns.push_back(std::make_shared<SpawnCommand>(p));
    auto spawn = std::make_shared<MultiCommand>("Spawn", std::move(spawns));
    spawn->description = SkarvoProduct::StepName(own, "UNDO_STEP_ADD", "add #");
    RuntimeUndo::Record(spawn);
}

// Start products made on the way go with the product; otherwise they would be
// left floating, and priced, without it.
void SkarvoDraggableSnap::DestroyWithCarried() {
    World& world = World::Current();
    if (Product* own = product())
        for (Product* p : own->GetSupportedProducts(true))
            world.Destroy(p->gameObject());
    world.Destroy(gameObject());
}

std::string SkarvoDraggableSnap::DisplayName(Product* product) {
    if (!product) return "";
    if (auto* furniture = dynamic_cast<SkarvoProduct*>(product)) return furniture->key.Value();
    return product->gameObject()->name;
}

void SkarvoDraggableSnap::ShowBlockedByMessage(Product* blockedBy) {
    std::string title = CatalogueServices::GetText("BLOCKED_POSITION_TITLE", "");
    std::string text = CatalogueServices::GetText("BLOCKED_POSITION", "");
    std::string button = CatalogueServices::GetText("BLOCKED_POSITION_OK", "");
    CatalogueServices::ShowPopup(title, ReplaceAll(text, "#", DisplayName(blockedBy)), button);
}
