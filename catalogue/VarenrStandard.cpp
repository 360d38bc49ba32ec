/*
 * Composes an item number from a price-group prefix, the material's id and a model code. The
 * product overload merely fetches the material and passes it to the material overload, which can
 * also be called directly. Prefix is shared with VarenrBundleStandard.
 */
#include "catalogue/VarenrStandard.h"

#include <cctype>

#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

SKARVO_DEFINE_TYPE(VarenrStandard)

void VarenrStandard::Reflect(Reflector& r) {
    Varenr::Reflect(r);
    r.Field("contains", contains);
    r.Field("p1", p1);
    r.Field("p2", p2);
    r.Field("p3", p3);
    r.Field("p4", p4);
    r.Field("unique", unique);
}

// Returns the address of one of the arguments, so the strings passed in must outlive the use of
// the result.
const std::string* VarenrStandard::Prefix(int32_t priceGroup, const std::string& p1, const std::string& p2,
                                          const std::string& p3, const std::string& p4) {
    switch (priceGroup) {
        case 1: return &p1;
        case 2: return &p2;
        case 3: return &p3;
        case 4: return &p4;
        default: return nullptr;
    }
}

std::optional<std::string> VarenrStandard::GetValue(SkarvoProduct* product) {
    return product ? GetValue(product->hMaterial.get()) : std::nullopt;
}

std::optional<std::string> VarenrStandard::GetValue(SkarvoMaterial* hMaterial) const {
    if (!hMaterial) return std::nullopt;
    const std::string* prefix = Prefix(hMaterial->priceGroup, p1, p2, p3, p4);
    // An unknown price group gives none, so the search moves on to the next component.
    if (!prefix) return std::nullopt;
    return *prefix + hMaterial->id + unique;
}

void VarenrStandard::Reset() {
    const std::string& name = gameObject()->name;
    size_t bar = name.rfind('_');
    std::string last = bar == std::string::npos ? name : name.substr(bar + 1);
    // `unique` stays as it was when the name does not fit. The limit of four also keeps the
    // subtraction in the padding below from wrapping.
    if (last.empty() || last.size() > 4) return;
    size_t start = (last[0] == '-' || last[0] == '+') ? 1 : 0;
    if (start == last.size()) return;
    for (size_t i = start; i < last.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(last[i]))) return;
    unique = std::string(4 - last.size(), '0') + last;
}
