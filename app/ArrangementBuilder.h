#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/RoomArrangement.h"
#include "platform/scene/Ref.h"

class World;
class SkarvoProduct;

namespace StandardConfigurator {
class Product;
class Surface;
}  // namespace StandardConfigurator

// Places the products of a room arrangement the way a user would leave them:
// modules on their surfaces (floor-standing ones on the floor line, lifted by
// their legs or plinth), accessories on their carriers' snap points, every
// clone knowing its template. A placement that cannot be made is logged and
// skipped, with whatever depends on it.
class ArrangementBuilder {
public:
    explicit ArrangementBuilder(World& world) : _world(world) {}

    // Returns the number of products placed.
    int Apply(const RoomArrangement& arrangement);
    // Repeats the arrangement's groups (a product on a room surface with what
    // it carries) on free places of the room's surfaces until `target`
    // products stand in the room or no group fits anywhere. Returns the number placed.
    int FillTo(const RoomArrangement& arrangement, int target);

    int placedCount() const { return _placed; }
    // The products standing on room surfaces, in placement order.
    std::vector<StandardConfigurator::Product*> roots() const;

private:
    using Ids = std::map<std::string, StandardConfigurator::Product*>;
    using Placement = RoomArrangement::Placement;

    StandardConfigurator::Product* Place(const Placement& p, Ids& ids);
    StandardConfigurator::Product* Clone(const Placement& p);
    bool Attach(StandardConfigurator::Product* product, const Placement& p, StandardConfigurator::Product* carrier);
    void ApplyMaterial(StandardConfigurator::Product* product, const Placement& p,
                       StandardConfigurator::Product* carrier);
    // Stands a floor-standing module on the floor line once its legs are on.
    static void Ground(StandardConfigurator::Product* root);
    // A free place for `root` on a room surface it fits, row by row.
    bool FindFreePlace(StandardConfigurator::Product* root, float lift);
    StandardConfigurator::Surface* RoomSurface(const std::string& name);
    // Indices of the placements that make up the group of root placement `root`.
    static std::vector<size_t> GroupOf(const RoomArrangement& arrangement, size_t root);
    // Height the group's legs or plinth lift its root by; negative without any.
    static float GroupLift(const RoomArrangement& arrangement, const std::vector<size_t>& group);
    void Discard(StandardConfigurator::Product* product);

    World& _world;
    int _placed = 0;
    std::vector<Ref<StandardConfigurator::Product>> _roots;
};
