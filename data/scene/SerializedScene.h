#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/SerializedProduct.h"

class Reflector;

namespace StandardConfigurator {
class Product;
}

// The portable description of a room: its furniture products (a carrier
// always before what it carries), the series, and the user's LED driver and
// fader offsets. Written as JSON with the members in declaration order; the
// service stores the text and hands it back unchanged.
class SerializedScene {
public:
    using SerializedProduct = ::SerializedProduct;

    int32_t seriesID = 0;
    std::vector<SerializedProduct> products;
    int32_t drivers = 0;
    int32_t faders = 0;

    // What a snapshot from outside may hold; anything larger is refused unread.
    static constexpr size_t kMaxTextBytes = 16u << 20;
    static constexpr size_t kMaxDepth = 16;
    static constexpr size_t kMaxProducts = 10000;

    void Reflect(Reflector& r);

    static SerializedScene PackFromScene();
    // Creates the products in the current room (emptying it first is the caller's job).
    void UnpackToScene() const;
    // Products above `product` in its support chain; 0 on a room surface.
    static int32_t GetProductHierarchyLevel(StandardConfigurator::Product* product);

    std::string ToJson();
    // False with the reason, leaving `out` untouched, for a text that is not a snapshot.
    static bool FromJson(const std::string& text, SerializedScene& out, std::string& error);

private:
    static void CompleteAccessoryGroups(StandardConfigurator::Product* product);
};
