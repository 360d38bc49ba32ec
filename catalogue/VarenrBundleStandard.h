#pragma once
#include <vector>

#include "catalogue/VarenrBundle.h"

// Bundles priced with standard numbers: prefix by price group + material code + the bundle's model number.
class VarenrBundleStandard : public VarenrBundle {
    SKARVO_TYPE(VarenrBundleStandard, VarenrBundle)

public:
    struct Bundle {
        std::string p1 = "39";
        std::string p2 = "31";
        std::string p3 = "39";
        std::string p4 = "39";
        std::string unique = "0000";
        int32_t amount = 0;
        void Reflect(Reflector& r);
    };

    std::vector<Bundle> bundles;

    void Reflect(Reflector& r) override;

protected:
    std::optional<std::string> BundleNumber(SkarvoProduct* product) override;
};
