#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SkarvoProductOverview;

// The shop basket: item numbers and counts of a bill, as the dealer's web
// shop takes them. The driver and fader lines carry the user's chosen counts.
class MagentoProducts {
public:
    class MagentoProduct {
    public:
        MagentoProduct(std::string varenr, int32_t count);

        std::string varenr;
        // The count to order: the user's driver or fader count for those lines.
        int32_t count() const;

    private:
        int32_t _count = 0;
    };

    std::vector<MagentoProduct> products;

    MagentoProducts() = default;
    explicit MagentoProducts(const SkarvoProductOverview& overview);

    // "A1,2,B7,1": pairs of item number and count, lines counting 0 left out.
    std::string SerializeToCSV() const;
};
