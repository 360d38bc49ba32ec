/*
 * Supplies the bundle list and the lookup, while VarenrBundle does the counting and turns a
 * missing number into "n/a".
 */
#pragma once
#include <vector>

#include "catalogue/VarenrBundle.h"

// Bundles with fixed item numbers.
class VarenrBundleFixed : public VarenrBundle {
    SKARVO_TYPE(VarenrBundleFixed, VarenrBundle)

public:
    struct Bundle {
        std::string varenr;
        // Left at 0 the entry is never chosen, since a master counts at least 1.
        int32_t amount = 0;
        void Reflect(Reflector& r);
    };

    std::vector<Bundle> bundles;

    void Reflect(Reflector& r) override;

protected:
    std::optional<std::string> BundleNumber(SkarvoProduct* product) override;
};
