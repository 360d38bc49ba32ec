/*
 * Reads one country's price list from a JSON file in the source tree into rows keyed by product
 * number.
 */
#include "PriceListFile.h"

#include <fstream>
#include <nlohmann/json.hpp>

PriceListFile PriceListFile::Load(int countryId) {
    PriceListFile list;
    std::ifstream in(std::string(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/") + std::to_string(countryId) +
                     ".json");
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    // Parsing without exceptions turns a missing or malformed file into an empty list.
    if (doc.is_discarded()) return list;
    for (const auto& item : doc["items"])
        list.rows.emplace(item["number"].get<std::string>(),
                          Row{item["name"].get<std::string>(), item["price"].get<int>()});
    return list;
}
