/*
 * Turns a table of material codes, each tied to two member switches, into answers about which
 * materials a part may have. Queries walk kRows or look a code up through CodeMap, test the
 * switches with IsOn, and then consult CatalogueServices for registration and the dealer's
 * exclusions. The table's order is the order of the resulting list, so moving a row changes which
 * material comes first. A PriceGroup holds nothing but its switches, and the code map is the one
 * thing shared between instances.
 */
#include "catalogue/PriceGroup.h"

#include <unordered_map>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "platform/scene/Reflector.h"

namespace {

// Pointers to members let one constant table serve every PriceGroup: the row says which two
// switches to read, and the instance is supplied when the row is used.
struct Row {
    bool PriceGroup::*group;
    bool PriceGroup::*material;
    const char* code;
};

// The code table, in the order materials are offered.
constexpr Row kRows[] = {
    {&PriceGroup::prisgr1, &PriceGroup::snowWhite, "81"},
    {&PriceGroup::prisgr1, &PriceGroup::antracit, "82"},
    {&PriceGroup::prisgr2, &PriceGroup::whitePigmentOak, "15"},
    {&PriceGroup::prisgr2, &PriceGroup::smokeyOak, "16"},
    {&PriceGroup::prisgr2, &PriceGroup::soapLight, "41"},
    {&PriceGroup::prisgr2, &PriceGroup::lacquerLight, "31"},
    {&PriceGroup::prisgr2, &PriceGroup::blackStained, "75"},
    {&PriceGroup::prisgr3, &PriceGroup::black, "72"},
    {&PriceGroup::prisgr3, &PriceGroup::red, "80"},
    {&PriceGroup::prisgr3, &PriceGroup::lightGray, "85"},
    {&PriceGroup::prisgr3, &PriceGroup::blue, "86"},
    {&PriceGroup::prisgr3, &PriceGroup::bordeaux, "94"},
    {&PriceGroup::prisgr3, &PriceGroup::graphite, "95"},
    {&PriceGroup::prisgr3, &PriceGroup::dustyGreen, "97"},
    {&PriceGroup::prisgr3, &PriceGroup::cappuccino, "98"},
    {&PriceGroup::prisgr3, &PriceGroup::beige, "99"},
    {&PriceGroup::prisgr4, &PriceGroup::brass, "20"},
    {&PriceGroup::prisgr4, &PriceGroup::copper, "21"},
};

// Built on the first call and then reused. The values point into kRows, which lives as long as the
// program, so they stay valid. emplace keeps the first row of a repeated code, so codes have to
// stay unique for a later row to be found.
const std::unordered_map<std::string, const Row*>& CodeMap() {
    static const std::unordered_map<std::string, const Row*> map = [] {
        std::unordered_map<std::string, const Row*> m;
        for (const Row& row : kRows) m.emplace(row.code, &row);
        return m;
    }();
    return map;
}

bool IsOn(const PriceGroup& g, const Row& row) { return g.*(row.group) && g.*(row.material); }

// The registered material of a code, unless the dealer excludes it.
SkarvoMaterial* Offered(const std::string& id) {
    SkarvoMaterial* m = CatalogueServices::FindMaterial(id);
    if (!m) return nullptr;  // a switched-on code without a registered material is skipped
    if (CatalogueServices::HasMaterialExcludes() && CatalogueServices::IsMaterialExcluded(m->NameKey())) return nullptr;
    return m;
}

}  // namespace

// The switches are listed by hand here and in kRows, so a new material needs a line in both places
// as well as its member.
void PriceGroup::Reflect(Reflector& r) {
    r.Field("prisgr1", prisgr1);
    r.Field("snowWhite", snowWhite);
    r.Field("antracit", antracit);
    r.Field("prisgr2", prisgr2);
    r.Field("whitePigmentOak", whitePigmentOak);
    r.Field("smokeyOak", smokeyOak);
    r.Field("soapLight", soapLight);
    r.Field("lacquerLight", lacquerLight);
    r.Field("blackStained", blackStained);
    r.Field("prisgr3", prisgr3);
    r.Field("black", black);
    r.Field("red", red);
    r.Field("lightGray", lightGray);
    r.Field("blue", blue);
    r.Field("bordeaux", bordeaux);
    r.Field("graphite", graphite);
    r.Field("dustyGreen", dustyGreen);
    r.Field("cappuccino", cappuccino);
    r.Field("beige", beige);
    r.Field("prisgr4", prisgr4);
    r.Field("brass", brass);
    r.Field("copper", copper);
}

std::vector<SkarvoMaterial*> PriceGroup::GetMaterials() const {
    std::vector<SkarvoMaterial*> list;
    for (const Row& row : kRows)
        if (IsOn(*this, row)) AddMaterial(list, row.code);
    return list;
}

// Stops at the first hit without building a list. A part whose switched-on codes are all
// unregistered or excluded has no materials, in agreement with an empty GetMaterials.
bool PriceGroup::HasMaterials() const {
    for (const Row& row : kRows)
        if (IsOn(*this, row) && Offered(row.code)) return true;
    return false;
}

// Exclusion is tested before the switches, and an unknown code gives false. With prisgr1 on and
// snowWhite off, "81" is refused while "82" still depends on antracit.
bool PriceGroup::HasMaterial(const std::string& hMaterialId) const {
    if (hMaterialId.empty() || ExcludesMaterial(hMaterialId)) return false;
    const auto& map = CodeMap();
    auto it = map.find(hMaterialId);
    return it != map.end() && IsOn(*this, *it->second);
}

void PriceGroup::AddMaterial(std::vector<SkarvoMaterial*>& list, const std::string& id) {
    if (SkarvoMaterial* m = Offered(id)) list.push_back(m);
}

std::string PriceGroup::MaterialId2Key(const std::string& hMaterialId) {
    SkarvoMaterial* m = CatalogueServices::FindMaterial(hMaterialId);
    return m ? m->NameKey() : std::string();
}

bool PriceGroup::ExcludesMaterial(const std::string& id) {
    if (!CatalogueServices::HasMaterialExcludes()) return false;
    std::string key = MaterialId2Key(id);
    // An empty key means no registered material was found, which counts as not excluded.
    return !key.empty() && CatalogueServices::IsMaterialExcluded(key);
}

// Going by rows writes a group switch once per material, prisgr1 twice for example, always with
// the same value.
void PriceGroup::SetAll(bool on) {
    for (const Row& row : kRows) {
        this->*(row.group) = on;
        this->*(row.material) = on;
    }
}
