/*
 * Builds a basket from a bill's lines and writes it as comma-separated text.
 */
#include "data/server/MagentoProducts.h"

#include "catalogue/SkarvoProductOverview.h"

MagentoProducts::MagentoProduct::MagentoProduct(std::string varenr, int32_t count)
    : varenr(std::move(varenr)), _count(count) {
}

// The choice is looked up at each call, so a later change of the offsets shows without rebuilding
// the basket. The fader is tested first and wins if both ids match.
int32_t MagentoProducts::MagentoProduct::count() const {
    if (const auto* fader = SkarvoProductOverview::faderProduct(); fader && varenr == fader->id)
        return SkarvoProductOverview::faderCountOffset();
    if (const auto* driver = SkarvoProductOverview::driverProduct(); driver && varenr == driver->id)
        return SkarvoProductOverview::driverCountOffset();
    return _count;
}

MagentoProducts::MagentoProducts(const SkarvoProductOverview& overview) {
    for (const auto& line : overview.products)
        products.emplace_back(line.id, line.count);
}

std::string MagentoProducts::SerializeToCSV() const {
    std::string text;
    for (const MagentoProduct& p : products) {
        const int32_t count = p.count();
        if (count == 0) continue;
        // Tests the text, not the position, so a skipped first line leaves no leading comma.
        if (!text.empty()) text += ',';
        text += p.varenr;
        text += ',';
        text += std::to_string(count);
    }
    return text;
}
