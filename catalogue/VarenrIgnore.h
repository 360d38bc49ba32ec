#pragma once
#include "catalogue/Varenr.h"

// Marks a product that is never priced.
class VarenrIgnore : public Varenr {
    SKARVO_TYPE(VarenrIgnore, Varenr)

public:
    std::optional<std::string> GetValue(SkarvoProduct* product) override { return std::string(kNotPriced); }
};
