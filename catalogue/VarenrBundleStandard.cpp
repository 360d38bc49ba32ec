/*
 * Builds a bundle's item number from a price-group prefix, the material's id and the bundle's own
 * code, for the count worked out by the base class.
 */
#include "catalogue/VarenrBundleStandard.h"

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "catalogue/VarenrStandard.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(VarenrBundleStandard)

void VarenrBundleStandard::Bundle::Reflect(Reflector& r) {
    r.Field("p1", p1);
    r.Field("p2", p2);
    r.Field("p3", p3);
    r.Field("p4", p4);
    r.Field("unique", unique);
    r.Field("amount", amount);
}

void VarenrBundleStandard::Reflect(Reflector& r) {
    VarenrBundle::Reflect(r);
    r.Field("bundles", bundles);
}

std::optional<std::string> VarenrBundleStandard::BundleNumber(SkarvoProduct* product) {
    SkarvoMaterial* m = product ? product->hMaterial.get() : nullptr;
    if (!m) return std::nullopt;  // a standard number needs a material
    for (const Bundle& b : bundles) {
        // The first bundle that is large enough settles the result, so sizes should ascend.
        if (b.amount < amount) continue;
        const std::string* prefix = VarenrStandard::Prefix(m->priceGroup, b.p1, b.p2, b.p3, b.p4);
        if (!prefix) {
            Log::Info("Price group " + std::to_string(m->priceGroup) + " not configured", this);
            // Unlike VarenrStandard, which answers none here, an unknown price group falls back to
            // `p1`.
            prefix = &b.p1;
        }
        // Price group 2 with the default prefixes, material id "05" and code "0070" gives "31" +
        // "05" + "0070" = "31050070".
        return *prefix + m->id + b.unique;
    }
    return std::nullopt;
}
