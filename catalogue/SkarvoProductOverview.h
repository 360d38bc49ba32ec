#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/SkarvoProduct.h"
#include "core/ProductOverview.h"

// The bill of materials: the placed products grouped by item number, with
// bundle amounts turned into item counts, free items taken off, and, when
// the room has lighting, a driver and a fader line whose counts the user sets.
class SkarvoProductOverview : public ProductOverview<SkarvoProduct> {
public:
    using Line = ProductOverview<SkarvoProduct>::Product;
    using GetBundleCount = std::function<int32_t(SkarvoProduct*)>;

    SkarvoProductOverview(const std::vector<SkarvoProduct*>& products, const GetID& getID, const GetPrice& getPrice,
                          const GetBundleCount& getBundleCount, SkarvoProduct* driver, SkarvoProduct* fader);
    // Over every product the core knows.
    SkarvoProductOverview(const GetID& getID, const GetPrice& getPrice, const GetBundleCount& getBundleCount,
                          SkarvoProduct* driver, SkarvoProduct* fader);
    SkarvoProductOverview(const SkarvoProductOverview&) = delete;
    SkarvoProductOverview& operator=(const SkarvoProductOverview&) = delete;

    // The room as it is priced: active furniture with an item number, minus
    // the products that others include in their price.
    static std::vector<SkarvoProduct*> PricedProducts();
    // The bill of the room: the priced products by item number and bundle
    // count, each priced by `getPrice` (none: 0), with these LED products.
    static std::unique_ptr<SkarvoProductOverview> OfRoom(const GetPrice& getPrice, SkarvoProduct* driver,
                                                         SkarvoProduct* fader);
    // With the catalogue's driver and fader ("LED_DRIVER", "LED_FADER").
    static std::unique_ptr<SkarvoProductOverview> OfRoom(const GetPrice& getPrice = {});

    // Sum of the lines, after taking the counts of the driver and fader lines.
    int32_t GetTotalPrice();
    bool hasDrivers() const { return _hasDrivers; }

    // The user's counts, for the whole run (until the world ends).
    static int32_t driverCountOffset() { return _driverCountOffset; }
    static void SetDriverCountOffset(int32_t value);
    static int32_t faderCountOffset() { return _faderCountOffset; }
    static void SetFaderCountOffset(int32_t value);
    // The driver and fader lines of the latest bill with drivers; the price
    // list window writes their counts, then asks that bill for its total.
    static Line* driverProduct() { return _driverLine.get(); }
    static Line* faderProduct() { return _faderLine.get(); }

private:
    void Build(const GetID& getID, const GetPrice& getPrice, const GetBundleCount& getBundleCount,
               SkarvoProduct* driver, SkarvoProduct* fader);
    void TakeFreeItems();
    // The lines and counts belong to one world's room: emptied when it ends.
    static void Reset();
    static const bool _resetRegistered;

    bool _hasDrivers = false;
    int _driverIndex = -1;
    int _faderIndex = -1;
    std::shared_ptr<Line> _ownDriverLine;
    std::shared_ptr<Line> _ownFaderLine;

    static inline int32_t _driverCountOffset = 0;
    static inline int32_t _faderCountOffset = 0;
    static inline std::shared_ptr<Line> _driverLine;
    static inline std::shared_ptr<Line> _faderLine;
};
