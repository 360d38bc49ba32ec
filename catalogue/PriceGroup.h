#pragma once
#include <string>
#include <vector>

class Reflector;
class SkarvoMaterial;

// Which of the series' eighteen material codes a part may have: four group
// switches, each followed by the switches of its materials. A material is
// offered when its group switch and its own switch are both on.
struct PriceGroup {
    bool prisgr1 = false;
    bool snowWhite = false;
    bool antracit = false;
    bool prisgr2 = false;
    bool whitePigmentOak = false;
    bool smokeyOak = false;
    bool soapLight = false;
    bool lacquerLight = false;
    bool blackStained = false;
    bool prisgr3 = false;
    bool black = false;
    bool red = false;
    bool lightGray = false;
    bool blue = false;
    bool bordeaux = false;
    bool graphite = false;
    bool dustyGreen = false;
    bool cappuccino = false;
    bool beige = false;
    bool prisgr4 = false;
    bool brass = false;
    bool copper = false;

    void Reflect(Reflector& r);

    // Offered materials in table order, dealer-excluded ones left out.
    std::vector<SkarvoMaterial*> GetMaterials() const;
    bool HasMaterials() const;
    bool HasMaterial(const std::string& hMaterialId) const;

    // Appends the registered material of `id` unless the dealer excludes it.
    static void AddMaterial(std::vector<SkarvoMaterial*>& list, const std::string& id);
    // Name key of the registered material with that code ("" when there is none).
    static std::string MaterialId2Key(const std::string& hMaterialId);
    static bool ExcludesMaterial(const std::string& id);
    // Every switch on, or off.
    void SetAll(bool on);
};
