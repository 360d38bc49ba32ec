/*
 * Looks up a bundle's item number by count and material together, and describes the material for
 * the base class's warning when nothing fits.
 */
#include "catalogue/VarenrBundleFixedAlt.h"

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(VarenrBundleFixedAlt)

void VarenrBundleFixedAlt::Bundle::Reflect(Reflector& r) {
    r.Field("varenr", varenr);
    r.Field("amount", amount);
    r.Field("hMaterial", hMaterial);
}

void VarenrBundleFixedAlt::Reflect(Reflector& r) {
    VarenrBundle::Reflect(r);
    r.Field("bundles", bundles);
}

std::optional<std::string> VarenrBundleFixedAlt::BundleNumber(SkarvoProduct* product) {
    SkarvoMaterial* current = product ? product->hMaterial.get() : nullptr;
    for (const Bundle& b : bundles)
        if (b.amount >= amount && b.hMaterial.get() == current) return b.varenr;
    return std::nullopt;
}

std::string VarenrBundleFixedAlt::MissingDetail(SkarvoProduct* product) {
    SkarvoMaterial* m = product ? product->hMaterial.get() : nullptr;
    // Starts with a space because the base appends it directly after the amount.
    return " material " + (m ? m->name + " (SkarvoMaterial)" : std::string("null"));
}
