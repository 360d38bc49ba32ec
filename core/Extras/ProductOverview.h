/*
 * Groups products by variant key when constructed, keeping the groups in the order their keys
 * first appear. The constructor takes a given list or scans the registered products, and passes
 * each non-null entry to Add. T has to supply GetVariantKey, GetBaseKey and a sourcePrefab. The
 * groups are a snapshot: products registered later are not picked up.
 */
#pragma once
#include <string>
#include <vector>

#include "core/Extras/IBaseKey.h"
#include "core/Extras/IVariantKey.h"
#include "core/Product.h"
#include "platform/scene/Ref.h"

namespace StandardConfigurator::Extras {

// Products grouped by their variant key. A generic facility beside the
// priced overview of the bill of materials.
template <class T>
class ProductOverview {
public:
    struct ProductGroup {
        std::string variantKey;
        std::string baseKey;
        std::vector<Ref<T>> references;
        Ref<T> sourcePrefab;

        int Count() const { return static_cast<int>(references.size()); }
    };

    std::vector<ProductGroup> productGroups;

    // `products` absent: every registered product that is a T.
    explicit ProductOverview(const std::vector<T*>* products) {
        const std::vector<T*> entries = products ? *products : AllOfType();
        for (T* entry : entries)
            if (entry) Add(entry);
    }

    // Entries with keys A, B, A give a heading line followed by "2xA; 1xB; ".
    std::string ToString() const {
        std::string text = "ProductOverview\n";
        for (const ProductGroup& g : productGroups)
            text += std::to_string(g.Count()) + "x" + g.variantKey + "; ";
        return text;
    }

protected:
    ProductOverview() = default;

private:
    static std::vector<T*> AllOfType() {
        std::vector<T*> out;
        for (Product* p : Product::all)
            if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
        return out;
    }

    void Add(T* entry) {
        const std::string key = entry->GetVariantKey();
        for (ProductGroup& g : productGroups)
            if (g.variantKey == key) {
                g.references.push_back(entry);
                return;
            }
        // The first product of a variant sets the group's base key and prefab; later ones just add
        // a reference.
        ProductGroup g;
        g.variantKey = key;
        g.baseKey = entry->GetBaseKey();
        g.references.push_back(entry);
        // Null when the template is missing or is not a T.
        g.sourcePrefab = dynamic_cast<T*>(entry->sourcePrefab.get());
        productGroups.push_back(std::move(g));
    }
};

}  // namespace StandardConfigurator::Extras
