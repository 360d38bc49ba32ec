/*
 * Picks a bundle's item number by the `amount` that the base class has just counted.
 */
#include "catalogue/VarenrBundleFixed.h"

#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(VarenrBundleFixed)

void VarenrBundleFixed::Bundle::Reflect(Reflector& r) {
    r.Field("varenr", varenr);
    r.Field("amount", amount);
}

void VarenrBundleFixed::Reflect(Reflector& r) {
    VarenrBundle::Reflect(r);
    r.Field("bundles", bundles);
}

std::optional<std::string> VarenrBundleFixed::BundleNumber(SkarvoProduct* product) {
    // The first fit wins, so list order matters: with sizes 2, 4, 6 and three products, the 4 is
    // chosen.
    for (const Bundle& b : bundles)
        if (b.amount >= amount) return b.varenr;
    return std::nullopt;
}
