/*
 * Finds the item number listed for the product's current material.
 */
#include "catalogue/VarenrFixedAlt.h"

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(VarenrFixedAlt)

void VarenrFixedAlt::Product::Reflect(Reflector& r) {
    r.Field("varenr", varenr);
    r.Field("hMaterial", hMaterial);
}

void VarenrFixedAlt::Reflect(Reflector& r) {
    Varenr::Reflect(r);
    r.Field("products", products);
}

std::optional<std::string> VarenrFixedAlt::GetValue(SkarvoProduct* product) {
    SkarvoMaterial* current = product ? product->hMaterial.get() : nullptr;
    // Matches by identity, first entry first; an entry without a material answers for a product
    // without one. If nothing matches, the none returned lets the product ask its next component.
    for (const Product& entry : products)
        if (entry.hMaterial.get() == current) return entry.varenr;
    return std::nullopt;
}
