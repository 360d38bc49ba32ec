#include "catalogue/VarenrBundle.h"

#include "catalogue/SkarvoProduct.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/system/Log.h"

SKARVO_DEFINE_TYPE(VarenrBundle)

void VarenrBundle::Reflect(Reflector& r) {
    Varenr::Reflect(r);
    r.Field("amount", amount);
    r.Field("bundleStatus", bundleStatus);
}

// Evaluated on every request rather than once: products added to or taken off
// the support later must change the bundle, and a master that left must hand
// its role on, or the bill would price the room as it was.
void VarenrBundle::UpdateBundleStatus() {
    auto* self = gameObject()->GetComponent<StandardConfigurator::Product>();
    StandardConfigurator::Product* support = self ? self->GetSupportProduct() : nullptr;
    if (!support) {
        // Free-standing: the only member of its bundle.
        amount = 1;
        bundleStatus = BundleStatus::Master;
        return;
    }
    StandardConfigurator::Product* kind = self->sourcePrefab.get();
    StandardConfigurator::Product* master = nullptr;
    int32_t counter = 0;
    for (StandardConfigurator::Product* p : support->GetSupportedProducts(true)) {
        bool same = kind ? p->sourcePrefab.get() == kind : p == self;
        if (!same) continue;
        ++counter;
        if (!master) master = p;
    }
    if (master && master != self) {
        bundleStatus = BundleStatus::Slave;
        return;
    }
    amount = counter > 0 ? counter : 1;
    bundleStatus = BundleStatus::Master;
}

std::optional<std::string> VarenrBundle::GetValue(SkarvoProduct* product) {
    UpdateBundleStatus();
    if (bundleStatus == BundleStatus::Slave) return std::string(kNotPriced);
    if (std::optional<std::string> number = BundleNumber(product)) return number;
    Log::Warning("No varenr found for " + gameObject()->name + " with amount " + std::to_string(amount) +
                     MissingDetail(product),
                 this);
    return std::string(kNotPriced);
}
