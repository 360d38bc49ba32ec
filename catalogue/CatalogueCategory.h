#pragma once
#include <string>
#include <vector>

// One product entry of a series category: a catalogue key and the material
// codes the service lists for it.
struct CatalogueProductEntry {
    std::string key;
    std::vector<std::string> materials;
};

// A category of the current series, in menu order.
struct CatalogueCategory {
    std::string key;
    std::vector<CatalogueProductEntry> products;
};
