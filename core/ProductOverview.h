#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Product.h"
#include "platform/scene/Ref.h"

// The placed products grouped into counted lines by an identifier, with
// prices: the base of the bill of materials. A snapshot taken when built; its
// entries may be destroyed while the bill is shown, so lines hold weak handles.
template <class T>
class ProductOverview {
public:
    struct Product {
        std::string id;
        int32_t count = 0;
        int32_t singlePrice = 0;  // the price of the line's first entry
        std::vector<Ref<T>> references;

        int32_t totalPrice() const { return count * singlePrice; }
    };

    using GetID = std::function<std::string(T*)>;
    using GetPrice = std::function<int32_t(T*)>;

    std::vector<Product> products;
    // Every entry's own price, so it can differ from the sum of the lines.
    int32_t totalPrice = 0;

    // Every registered product that is a T, in registry order.
    ProductOverview(const GetID& getID, const GetPrice& getPrice) : ProductOverview(AllOfType(), getID, getPrice) {}

    ProductOverview(const std::vector<T*>& entries, const GetID& getID, const GetPrice& getPrice) {
        for (T* entry : entries) {
            if (!entry) continue;  // not a T: nothing to ask for an id or a price
            const int32_t price = getPrice(entry);
            Add(getID(entry), entry, price);
            totalPrice += price;
        }
    }

    static std::vector<T*> AllOfType() {
        std::vector<T*> out;
        for (StandardConfigurator::Product* p : StandardConfigurator::Product::all)
            if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
        return out;
    }

private:
    void Add(const std::string& id, T* entry, int32_t price) {
        for (Product& line : products)
            if (line.id == id) {
                ++line.count;
                line.references.push_back(entry);
                return;
            }
        products.push_back(Product{id, 1, price, {entry}});
    }
};
