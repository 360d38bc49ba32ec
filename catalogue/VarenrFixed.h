#pragma once
#include "catalogue/Varenr.h"

// A fixed item number, for parts that come in one finish.
class VarenrFixed : public Varenr {
    SKARVO_TYPE(VarenrFixed, Varenr)

public:
    int32_t contains = 1;
    std::string varenr = "00000000";

    void Reflect(Reflector& r) override;
    std::optional<std::string> GetValue(SkarvoProduct* product) override { return varenr; }
    int32_t GetBundleAmount(SkarvoProduct* product) override { return contains; }
};
