#pragma once

// Connects the furniture layer to this layer: its materials and product
// templates become the registry's resource types (materials first), and its
// service slots get the display texts, the registry, the dealer's excluded
// materials and the current series' categories. Installed before main runs;
// Install() again after CatalogueServices::Reset().
class CatalogueBindings {
public:
    static void Install();
};
