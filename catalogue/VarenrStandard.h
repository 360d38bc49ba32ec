#pragma once
#include "catalogue/Varenr.h"

class SkarvoMaterial;

// Prefix chosen by the material's price group + material code + model number.
class VarenrStandard : public Varenr {
    SKARVO_TYPE(VarenrStandard, Varenr)

public:
    int32_t contains = 1;
    std::string p1 = "39";
    std::string p2 = "31";
    std::string p3 = "39";
    std::string p4 = "39";
    std::string unique = "0000";

    void Reflect(Reflector& r) override;
    std::optional<std::string> GetValue(SkarvoProduct* product) override;
    std::optional<std::string> GetValue(SkarvoMaterial* hMaterial) const;
    int32_t GetBundleAmount(SkarvoProduct* product) override { return contains; }

    // Authoring aid: the model number from the object's name ("Shelf_70" gives "0070").
    void Reset();
    // The prefix of a price group 1..4, or null.
    static const std::string* Prefix(int32_t priceGroup, const std::string& p1, const std::string& p2,
                                     const std::string& p3, const std::string& p4);
};
