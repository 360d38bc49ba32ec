/*
 * Turns the placed products into a priced bill. PricedProducts chooses what counts, the base class
 * groups it into lines, and Build then adds the driver and fader lines, converts pieces to
 * bundles, takes off free items and computes the total, in that order. The counts the user sets
 * and the latest driver and fader lines are static, shared by all bills until Reset. A bill also
 * holds its own pointers to its two lines, and GetTotalPrice copies their counts back into the
 * bill.
 */
#include "catalogue/SkarvoProductOverview.h"

#include <algorithm>
#include <cmath>

#include "catalogue/CatalogueServices.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/Varenr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace core = StandardConfigurator;

// Initialising this constant registers the hook at program start; the comma expression discards
// the call's result and yields true.
const bool SkarvoProductOverview::_resetRegistered = (World::AddResetHook(&SkarvoProductOverview::Reset), true);

// Only the shared state is emptied. A bill that still exists keeps its two lines through its own
// shared pointers.
void SkarvoProductOverview::Reset() {
    _driverLine.reset();
    _faderLine.reset();
    _driverCountOffset = 0;
    _faderCountOffset = 0;
}

SkarvoProductOverview::SkarvoProductOverview(const std::vector<SkarvoProduct*>& list, const GetID& getID,
                                             const GetPrice& getPrice, const GetBundleCount& getBundleCount,
                                             SkarvoProduct* driver, SkarvoProduct* fader)
    : ProductOverview<SkarvoProduct>(list, getID, getPrice) {
    // Must be settled before Build, which adds the driver and fader lines only when it is true.
    // One product with a DriverWarning is enough.
    _hasDrivers = std::any_of(list.begin(), list.end(), [](SkarvoProduct* p) {
        return p && p->gameObject()->GetComponent<DriverWarning>() != nullptr;
    });
    Build(getID, getPrice, getBundleCount, driver, fader);
}

SkarvoProductOverview::SkarvoProductOverview(const GetID& getID, const GetPrice& getPrice,
                                             const GetBundleCount& getBundleCount, SkarvoProduct* driver,
                                             SkarvoProduct* fader)
    : SkarvoProductOverview(AllOfType(), getID, getPrice, getBundleCount, driver, fader) {
}

std::vector<SkarvoProduct*> SkarvoProductOverview::PricedProducts() {
    std::vector<SkarvoProduct*> list;
    for (core::Product* p : core::Product::all) {
        auto* furniture = dynamic_cast<SkarvoProduct*>(p);
        if (furniture && furniture->isActiveAndEnabled() && furniture->GetVarenr() != Varenr::kNotPriced)
            list.push_back(furniture);
    }
    // All pairs are gathered before anything is erased, so a product that is itself included still
    // contributes its own included parts.
    std::vector<SkarvoProduct::Included> included;
    for (SkarvoProduct* p : list) {
        std::vector<SkarvoProduct::Included> pairs = p->GetIncludedProducts();
        included.insert(included.end(), pairs.begin(), pairs.end());
    }
    for (const SkarvoProduct::Included& pair : included) {
        // Each pair takes off at most one product with the same template and material. With three
        // such legs placed and two pairs, one leg stays on the bill.
        auto match = std::find_if(list.begin(), list.end(), [&pair](SkarvoProduct* p) {
            return p->sourcePrefab.get() == pair.first && p->hMaterial.get() == pair.second;
        });
        if (match != list.end()) list.erase(match);
    }
    return list;
}

std::unique_ptr<SkarvoProductOverview> SkarvoProductOverview::OfRoom(const GetPrice& getPrice, SkarvoProduct* driver,
                                                                     SkarvoProduct* fader) {
    return std::make_unique<SkarvoProductOverview>(
        PricedProducts(), [](SkarvoProduct* p) { return p->GetVarenr(); },
        [getPrice](SkarvoProduct* p) { return getPrice ? getPrice(p) : 0; },
        [](SkarvoProduct* p) { return p->GetBundleCount(); }, driver, fader);
}

std::unique_ptr<SkarvoProductOverview> SkarvoProductOverview::OfRoom(const GetPrice& getPrice) {
    return OfRoom(getPrice, CatalogueServices::FindProduct("LED_DRIVER"), CatalogueServices::FindProduct("LED_FADER"));
}

void SkarvoProductOverview::Build(const GetID& getID, const GetPrice& getPrice, const GetBundleCount& getBundleCount,
                                  SkarvoProduct* driver, SkarvoProduct* fader) {
    // These lines start with the user's counts and are added before the steps below, so bundling
    // and free items apply to them too. Their positions are remembered because the later steps
    // address them by index.
    if (_hasDrivers) {
        if (driver) {
            products.push_back(Line{getID(driver), _driverCountOffset, getPrice(driver), {driver}});
            _driverIndex = static_cast<int>(products.size()) - 1;
        }
        if (fader) {
            products.push_back(Line{getID(fader), _faderCountOffset, getPrice(fader), {fader}});
            _faderIndex = static_cast<int>(products.size()) - 1;
        }
    }
    for (Line& line : products) {
        SkarvoProduct* first = line.references.empty() ? nullptr : line.references.front().get();
        // A bundle of less than one unit would divide by zero; it counts as single units.
        int32_t bundle = first ? std::max<int32_t>(1, getBundleCount(first)) : 1;
        // Begun bundles are charged whole: 5 pieces in bundles of 2 give 2.5, rounded up to 3.
        // Without the cast, integer division would already have cut this to 2.
        line.count = static_cast<int32_t>(std::ceil(static_cast<double>(line.count) / bundle));
    }
    // Runs after bundling, so a free item takes off one sold unit, not one piece. It also has to
    // come before the lines are copied below, because it moves the indexes.
    TakeFreeItems();
    if (_hasDrivers) {
        // The copy is shared between this bill and the static pointer. A count written to it
        // reaches `products` only at the next GetTotalPrice; a later bill replaces the static
        // pointer but not this bill's own.
        if (_driverIndex >= 0) _driverLine = _ownDriverLine = std::make_shared<Line>(products[_driverIndex]);
        if (_faderIndex >= 0) _faderLine = _ownFaderLine = std::make_shared<Line>(products[_faderIndex]);
    }
    GetTotalPrice();
}

// Each line gives its free items once, however many units it counts. The
// lines are visited from the last to the first as they stood before any was
// taken off, so removing a line never makes another give twice, and a line
// that was itself given away entirely gives nothing.
void SkarvoProductOverview::TakeFreeItems() {
    const size_t n = products.size();
    std::vector<bool> removed(n, false);
    for (size_t i = n; i-- > 0;) {
        if (removed[i]) continue;
        SkarvoProduct* first = products[i].references.empty() ? nullptr : products[i].references.front().get();
        if (!first) continue;
        for (const std::string& free : first->extraFreeVarenr) {
            // Only the first remaining line with the number is reduced, by one: a count of 3
            // becomes 2, and a count of 1 removes the line. A number not on the bill has no
            // effect, and one listed twice is taken off twice.
            for (size_t j = 0; j < n; ++j) {
                if (removed[j] || products[j].id != free) continue;
                if (products[j].count <= 1)
                    removed[j] = true;
                else
                    --products[j].count;
                break;
            }
        }
    }
    std::vector<Line> kept;
    int driver = -1, fader = -1;
    for (size_t i = 0; i < n; ++i) {
        if (removed[i]) continue;
        if (static_cast<int>(i) == _driverIndex) driver = static_cast<int>(kept.size());
        if (static_cast<int>(i) == _faderIndex) fader = static_cast<int>(kept.size());
        kept.push_back(std::move(products[i]));
    }
    products = std::move(kept);
    _driverIndex = driver;
    _faderIndex = fader;
}

int32_t SkarvoProductOverview::GetTotalPrice() {
    // The counts are fetched again on every call, so after writing a line's count this must be
    // called for the total to follow.
    if (_ownDriverLine && _driverIndex >= 0) products[_driverIndex].count = _ownDriverLine->count;
    if (_ownFaderLine && _faderIndex >= 0) products[_faderIndex].count = _ownFaderLine->count;
    totalPrice = 0;
    for (const Line& line : products)
        totalPrice += line.totalPrice();
    return totalPrice;
}

void SkarvoProductOverview::SetDriverCountOffset(int32_t value) {
    // Negative counts become 0, which also keeps the range used for the fader valid. The value is
    // read when a bill is built; existing bills do not change.
    _driverCountOffset = std::max<int32_t>(0, value);
}

void SkarvoProductOverview::SetFaderCountOffset(int32_t value) {
    // There can be no more faders than drivers at the time of the call: with 2 drivers, 5 becomes
    // 2. The driver count therefore has to be set first.
    _faderCountOffset = std::clamp<int32_t>(value, 0, _driverCountOffset);
}
