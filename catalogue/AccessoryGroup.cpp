/*
 * Puts a set of accessories on the snap points of one product, or takes them off, as one step that
 * can be undone. Each setter pairs a point with the draggable of a template, and the first
 * setter's point decides which product is the target. Attaching clears the points in the way, then
 * places copies of the templates; detaching clears the group's own points. Both collect their
 * commands in a GroupChange, which must be created before the first change and finished after the
 * last.
 */
#include "catalogue/AccessoryGroup.h"

#include <algorithm>
#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoDraggableSurfaceObject.h"
#include "catalogue/SkarvoProduct.h"
#include "core/ActionCommand.h"
#include "core/DespawnCommand.h"
#include "core/DraggableSnap.h"
#include "core/MultiCommand.h"
#include "core/RuntimeUndo.h"
#include "core/SnapPoint.h"
#include "core/SnapPointProxy.h"
#include "core/SpawnCommand.h"
#include "core/SurfaceCollider.h"
#include "core/SurfaceObjectMoveCommand.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"

using namespace StandardConfigurator;

namespace {

// Gives null for a missing point and prefers the owner the point already knows to a search up the
// hierarchy.
Product* OwnerOf(SnapPoint* p) {
    if (!p) return nullptr;
    if (Product* owner = p->product.get()) return owner;
    return p->gameObject()->GetComponentInParent<Product>();  // a template's points never woke
}

Product* TemplateOf(const DraggableSnap* d) { return d ? d->gameObject()->GetComponent<Product>() : nullptr; }

// Only queues the commands, the product first and then those it supports; the caller has to run
// them with Redo().
void AddRemoval(MultiCommand& command, Product* product) {
    command.Add(std::make_shared<DespawnCommand>(product));
    for (Product* p : product->GetSupportedProducts(true)) command.Add(std::make_shared<DespawnCommand>(p));
}

// The undo step of an attach or detach, in the shape both share: re-grounding
// and the switch refresh at both ends, so every undo and redo ends with the
// target standing right and the inspector's switches up to date.
class GroupChange {
public:
    explicit GroupChange(Product* target, const char* name)
        : command(std::make_shared<MultiCommand>(name, std::vector<CommandPtr>{})) {
        command->description = SkarvoProduct::StepName(target, "UNDO_STEP_ACCESSORIES", "change the accessories of #");
        // Stays empty when the target has no draggable or one of another kind; the grounding and
        // the move are then left out.
        surface = dynamic_cast<SkarvoDraggableSurfaceObject*>(target->draggable());
        // Mirrors the end of Finish(): grounding is the outermost command at both ends and the
        // refresh comes next to it.
        if (surface) command->Add(Grounding());
        command->Add(SwitchRefresh());
    }

    // The target may stand differently now (legs came or went): the move is part of the step.
    void Finish(bool record) {
        if (SkarvoDraggableSurfaceObject* s = surface.get()) {
            if (SurfaceCollider* col = s->surfaceCollider()) {
                // CheckGrounded() may move the target at once, so the position is read before and
                // after it and the command holds both. It is added even when the two are equal.
                Vector2 before = col->localPos();
                s->CheckGrounded();
                command->Add(std::make_shared<SurfaceObjectMoveCommand>(col, before, col->localPos()));
            }
        }
        command->Add(SwitchRefresh());
        if (surface) command->Add(Grounding());
        // Without recording, the changes stay in place but no undo step is stored.
        if (record) RuntimeUndo::Record(command);
    }

    std::shared_ptr<MultiCommand> command;

private:
    CommandPtr Grounding() {
        // Captures a copy of the reference and not `this`, because the command can run long after
        // the GroupChange is gone. The target is looked up on each run, and one that no longer
        // exists is skipped.
        Ref<SkarvoDraggableSurfaceObject> target = surface;
        return std::make_shared<ActionCommand>([target] {
            if (SkarvoDraggableSurfaceObject* s = target.get()) s->CheckGrounded();
        });
    }
    static CommandPtr SwitchRefresh() {
        return std::make_shared<ActionCommand>([] { CatalogueServices::RefreshAccessorySwitches(); });
    }

    Ref<SkarvoDraggableSurfaceObject> surface;
};

}  // namespace

void AccessoryGroup::SetSnap::Reflect(Reflector& r) {
    r.Field("point", point);
    r.Field("draggable", draggable);
}

void AccessoryGroup::Reflect(Reflector& r) {
    r.Field("mainProduct", mainProduct);
    r.Field("setters", setters);
    r.Field("detachable", detachable);
    r.Field("startOn", startOn);
}

Product* AccessoryGroup::target() const { return setters.empty() ? nullptr : OwnerOf(setters.front().point.get()); }

// Compares templates, not copies: the product on a point must come from the template whose
// draggable the setter names. Setters whose point is gone are passed over, so with three setters
// and one point gone, two matching products are enough. A group without setters counts as applied.
bool AccessoryGroup::IsApplied() const {
    for (const SetSnap& s : setters) {
        SnapPoint* p = s.point.get();
        if (!p) continue;
        DraggableSnap* occupier = p->occupier();
        if (!occupier) return false;
        Product* placed = occupier->product();
        Product* templ = placed ? placed->sourcePrefab.get() : nullptr;
        if (!templ || templ->draggable() != s.draggable.get()) return false;
    }
    return true;
}

// Expects the draggable of the template; that of a placed copy is another object and does not
// match.
bool AccessoryGroup::IsPartOfGroup(const DraggableSnap* draggable) const {
    for (const SetSnap& s : setters)
        if (s.point && s.draggable.get() == draggable) return true;
    return false;
}

// Lists each proxy once, in the order first met, even when several points share it.
std::vector<SnapPointProxy*> AccessoryGroup::GetProxies() const {
    std::vector<SnapPointProxy*> proxies;
    for (const SetSnap& s : setters) {
        SnapPoint* p = s.point.get();
        if (!p) continue;
        for (auto& ref : p->proxies)
            if (SnapPointProxy* proxy = ref.get(); proxy && std::find(proxies.begin(), proxies.end(), proxy) == proxies.end())
                proxies.push_back(proxy);
    }
    return proxies;
}

void AccessoryGroup::Attach(bool record) {
    Product* targetProduct = target();
    if (!targetProduct) return;
    GroupChange change(targetProduct, "Attach accessories");

    // Whatever holds the group's points, or room the group's points claim, goes first.
    const std::vector<SnapPointProxy*> proxies = GetProxies();
    auto isSetterPoint = [this](SnapPoint* p) {
        return std::any_of(setters.begin(), setters.end(), [p](const SetSnap& s) { return s.point.get() == p; });
    };
    auto sharesProxy = [&proxies](SnapPoint* p) {
        for (auto& ref : p->proxies)
            if (std::find(proxies.begin(), proxies.end(), ref.get()) != proxies.end() && ref) return true;
        return false;
    };
    // Collected before anything is removed, since removals change which points are occupied.
    std::vector<SnapPoint*> conflicts;
    for (SnapPoint* p : targetProduct->snapPoints())
        if (p->occupied() && (isSetterPoint(p) || sharesProxy(p))) conflicts.push_back(p);
    for (SnapPoint* p : conflicts) {
        // Read again here, because an earlier removal may already have emptied this point.
        DraggableSnap* occupier = p->occupier();
        Product* placed = occupier ? occupier->product() : nullptr;
        if (!placed) continue;
        AddRemoval(*change.command, placed);
        // Runs inside the loop so that this product is gone before the next conflict is looked at
        // and before copies are placed.
        change.command->Redo();
    }

    auto* furnitureTarget = dynamic_cast<SkarvoProduct*>(targetProduct);
    for (const SetSnap& s : setters) {
        // A setter without a usable template or point is skipped with a warning; the others are
        // still placed.
        auto* templ = dynamic_cast<SkarvoProduct*>(TemplateOf(s.draggable.get()));
        if (!templ || !s.point) {
            Log::Warning("Error");
            continue;
        }
        GameObject* copyObject = World::Current().Instantiate(templ->gameObject());
        auto* copy = copyObject ? copyObject->GetComponent<SkarvoProduct>() : nullptr;
        if (!copy) continue;
        copy->SetGroup(this);
        // IsApplied() goes by this link; without it the group would never read as applied.
        copy->sourcePrefab = templ;
        if (auto* snap = dynamic_cast<DraggableSnap*>(copy->draggable())) snap->SetPoint(s.point.get());
        if (copy->lockMaterialToParent && furnitureTarget)
            copy->ChangeMaterial(furnitureTarget->hMaterial.get(), true);
        // The copy already stands on its point, so the command is added for undo and redo but not
        // run here.
        change.command->Add(std::make_shared<SpawnCommand>(copy));
    }
    change.Finish(record);
}

// Clears the group's points whatever product holds them, without comparing it to the setter's
// template, and unlike Attach() it always records the step.
void AccessoryGroup::Detach() {
    Product* targetProduct = target();
    if (!targetProduct) return;
    GroupChange change(targetProduct, "Detach accessories");
    for (const SetSnap& s : setters) {
        SnapPoint* p = s.point.get();
        DraggableSnap* occupier = p ? p->occupier() : nullptr;
        Product* placed = occupier ? occupier->product() : nullptr;
        if (!placed) continue;  // its accessory was moved elsewhere
        AddRemoval(*change.command, placed);
        change.command->Redo();
    }
    change.Finish(true);
}
