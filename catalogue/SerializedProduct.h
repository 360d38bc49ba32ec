#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

class Reflector;

namespace StandardConfigurator {
class Product;
class SnapPoint;
class Surface;
}  // namespace StandardConfigurator

// One placed furniture product as a plain record: its template and material
// keys, the product and snap point it hangs on (by index into the same list,
// then by point id or point index) or its place on a room surface, and
// whether it is mirrored. Scene snapshots are lists of these; so are the
// ready-made groups a template spawns instead of itself.
class SerializedProduct {
public:
    std::string productKey;
    std::string materialKey;
    int32_t suppProductIndex = -1;
    int32_t suppAttachId = -1;
    int32_t suppAttachIndex = -1;
    Vector2 localPos;
    bool flipped = false;

    // Positions further out than this are refused: they come from a damaged or hostile snapshot.
    static constexpr float kMaxPosition = 1000;

    SerializedProduct() = default;
    // The record of `product`, its carrier given as an index into `all`.
    SerializedProduct(StandardConfigurator::Product* product, const std::vector<StandardConfigurator::Product*>& all);

    void Reflect(Reflector& r);

    // Creates and places the product; its carrier is an entry of `products`
    // (the products created so far for the same list). Nothing when the
    // record cannot be used; each reason is logged.
    StandardConfigurator::Product* Deserialize(const std::vector<StandardConfigurator::Product*>& products) const;
    // The same with the room's own surfaces already listed (RoomSurfaces), for lists of many records.
    StandardConfigurator::Product* Deserialize(const std::vector<StandardConfigurator::Product*>& products,
                                               const std::vector<StandardConfigurator::Surface*>& room) const;
    // The surfaces of the room itself (not of products), in the engine's order.
    static std::vector<StandardConfigurator::Surface*> RoomSurfaces();

private:
    // The carrier's point this record names, or nullptr; false when the record must be skipped.
    bool FindPoint(StandardConfigurator::Product* carrier, StandardConfigurator::SnapPoint*& target) const;
    bool PlaceOnSurface(StandardConfigurator::Product* clone, StandardConfigurator::Product* templ,
                        const std::vector<StandardConfigurator::Surface*>& room) const;
};
