#pragma once
#include <vector>

#include "catalogue/Varenr.h"
#include "platform/scene/Ref.h"

class SkarvoMaterial;

// A fixed item number per material.
class VarenrFixedAlt : public Varenr {
    SKARVO_TYPE(VarenrFixedAlt, Varenr)

public:
    struct Product {
        std::string varenr = "00000000";
        Ref<SkarvoMaterial> hMaterial;
        void Reflect(Reflector& r);
    };

    std::vector<Product> products;

    void Reflect(Reflector& r) override;
    // None (not "n/a") when no entry names the product's material.
    std::optional<std::string> GetValue(SkarvoProduct* product) override;
};
