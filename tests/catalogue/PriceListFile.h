#pragma once
#include <map>
#include <string>

// The service's demo price list of one country, read from the catalogue files.
struct PriceListFile {
    struct Row {
        std::string name;
        int price = 0;
    };
    std::map<std::string, Row> rows;

    static PriceListFile Load(int countryId);
    bool Has(const std::string& number) const { return rows.count(number) > 0; }
    // As the consumers price a product: 0 when the number has no row.
    int Price(const std::string& number) const {
        auto it = rows.find(number);
        return it == rows.end() ? 0 : it->second.price;
    }
};
