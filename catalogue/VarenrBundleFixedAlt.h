/*
 * Extends the count-based choice of VarenrBundle with a material condition, so one list can hold
 * several sizes for each finish.
 */
#pragma once
#include <vector>

#include "catalogue/VarenrBundle.h"
#include "platform/scene/Ref.h"

class SkarvoMaterial;

// Bundles with fixed item numbers per material.
class VarenrBundleFixedAlt : public VarenrBundle {
    SKARVO_TYPE(VarenrBundleFixedAlt, VarenrBundle)

public:
    struct Bundle {
        std::string varenr;
        int32_t amount = 0;
        Ref<SkarvoMaterial> hMaterial;
        void Reflect(Reflector& r);
    };

    std::vector<Bundle> bundles;

    void Reflect(Reflector& r) override;

protected:
    std::optional<std::string> BundleNumber(SkarvoProduct* product) override;
    // Called by the base class once BundleNumber has returned none.
    std::string MissingDetail(SkarvoProduct* product) override;
};
