#pragma once
#include "catalogue/Varenr.h"

// Common part of the bundle-priced variants: when several identical products
// sit on one support product, the first of them (the master) answers one item
// number chosen by how many there are, and the others (slaves) answer "n/a".
class VarenrBundle : public Varenr {
    SKARVO_TYPE(VarenrBundle, Varenr)

public:
    enum class BundleStatus : int32_t { None = 0, Master = 1, Slave = 2 };

    // Results of the last evaluation.
    int32_t amount = 0;
    BundleStatus bundleStatus = BundleStatus::None;

    void Reflect(Reflector& r) override;
    std::optional<std::string> GetValue(SkarvoProduct* product) final;
    int32_t GetBundleAmount(SkarvoProduct* product) final { return 1; }

    // Works out master or slave, and the count, from the support product as it is now.
    void UpdateBundleStatus();

protected:
    // The number of the first bundle large enough for `amount`, or none.
    virtual std::optional<std::string> BundleNumber(SkarvoProduct* product) = 0;
    // Added to the warning when no bundle qualifies.
    virtual std::string MissingDetail(SkarvoProduct* product) { return ""; }
};
