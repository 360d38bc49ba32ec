#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "catalogue/VarenrBundleFixed.h"
#include "catalogue/VarenrBundleFixedAlt.h"
#include "catalogue/VarenrBundleStandard.h"
#include "catalogue/VarenrFixed.h"
#include "catalogue/VarenrFixedAlt.h"
#include "catalogue/VarenrIgnore.h"
#include "catalogue/VarenrStandard.h"

namespace catalogue_test {
namespace {

using VarenrTest = CatalogueFixture;

TEST_F(VarenrTest, ShippedProductsNumberThemselvesByMaterial) {
    struct Case {
        const char* key;
        const char* material;
        const char* varenr;
        int bundle;
    };
    const Case cases[] = {
        {"WALL_MODULE_70", "16", "31161070", 1},  // price group 2: prefix 31
        {"WALL_MODULE_70", "72", "39721070", 1},  // price group 3: prefix 39
        {"WALL_MODULE_70", "81", "39811070", 1},
        {"FLOOR_MODULE_35_TALL", "15", "31152135", 1},
        {"LEG", "20", "39206010", 4},  // price group 4, a pack of four
        {"HANGING_RAIL_70", "21", "39218070", 1},
        {"LED_LIGHT_70", nullptr, "70007000", 1},
        {"WALL_MOUNTING_KIT", nullptr, "80010000", 1},
        {"DECOR_PLANT", nullptr, "n/a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SkarvoProduct* p = Spawn(c.key);
        p->hMaterial = c.material ? Mat(c.material) : nullptr;
        EXPECT_EQ(p->GetVarenr(), c.varenr);
        EXPECT_EQ(p->GetBundleCount(), c.bundle);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(VarenrTest, FirstComponentWithAnAnswerWins) {
    auto* bare = world.CreateGameObject("Bare")->AddComponent<SkarvoProduct>();
    EXPECT_EQ(bare->GetVarenr(), "n/a");  // no item-number components at all
    EXPECT_EQ(bare->GetBundleCount(), 1);
    EXPECT_TRUE(Warned("No varenr found on product Bare"));
    warnings.clear();

    SkarvoMaterial* odd = world.assets().Create<SkarvoMaterial>("Odd");
    odd->id = "77";
    odd->priceGroup = 5;
    GameObject* go = world.CreateGameObject("Part_70");
    auto* p = go->AddComponent<SkarvoProduct>();
    auto* standard = go->AddComponent<VarenrStandard>();
    standard->Reset();
    EXPECT_EQ(standard->unique, "0070");  // the model number from the object's name
    auto* alt = go->AddComponent<VarenrFixedAlt>();
    alt->products = {{"11110000", Ref<SkarvoMaterial>(Mat("72"))}, {"22220000", Ref<SkarvoMaterial>(odd)}};
    auto* fixed = go->AddComponent<VarenrFixed>();
    fixed->varenr = "99990000";
    fixed->contains = 6;

    struct Case {
        SkarvoMaterial* material;
        const char* varenr;
        int bundle;
    };
    const Case cases[] = {
        {Mat("15"), "31150070", 1},  // the standard number answers first
        {Mat("82"), "39820070", 1},
        {odd, "22220000", 1},        // group 5 has no standard number: the material's own fixed number
        {nullptr, "99990000", 6},    // neither knows a product without material: the fixed number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.varenr);
        p->hMaterial = c.material;
        EXPECT_EQ(p->GetVarenr(), c.varenr);
        EXPECT_EQ(p->GetBundleCount(), c.bundle);
    }
    EXPECT_FALSE(alt->GetValue(p).has_value());  // none, not "n/a", for a material without entry
    EXPECT_TRUE(warnings.empty());

    // A component destroyed later is no longer asked.
    world.DestroyImmediate(standard);
    p->hMaterial = Mat("15");
    EXPECT_EQ(p->GetVarenr(), "99990000");

    GameObject* other = world.CreateGameObject("Other");
    auto* q = other->AddComponent<SkarvoProduct>();
    other->AddComponent<VarenrIgnore>();
    other->AddComponent<VarenrFixed>();
    EXPECT_EQ(q->GetVarenr(), "n/a");  // "n/a" stops the search
}

// Glass shelves are sold in sets per module: the first on the module
// carries the set's number, the others drop out of the bill.
class BundleTest : public CatalogueFixture {
protected:
    void SetUp() override {
        AddRoom();
        module = OnWall("FLOOR_MODULE_35_TALL", {0, -1.3f});
        for (int id : {1, 2, 3}) shelves.push_back(On(module, id, "GLASS_SHELF_35"));
        world.Tick();
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (SkarvoProduct* s : shelves) out.push_back(s->GetVarenr());
        return out;
    }

    SkarvoProduct* module = nullptr;
    std::vector<SkarvoProduct*> shelves;
};

TEST_F(BundleTest, MasterCarriesTheSmallestSetThatHoldsThemAll) {
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"35350004", "n/a", "n/a"}));
    auto* master = shelves[0]->gameObject()->GetComponent<VarenrBundleFixed>();
    EXPECT_EQ(master->bundleStatus, VarenrBundle::BundleStatus::Master);
    EXPECT_EQ(master->amount, 3);
    EXPECT_EQ(shelves[1]->gameObject()->GetComponent<VarenrBundleFixed>()->bundleStatus,
              VarenrBundle::BundleStatus::Slave);
    // Asked in another order, the same shelf is the master.
    EXPECT_EQ(shelves[2]->GetVarenr(), "n/a");
    EXPECT_EQ(shelves[0]->GetVarenr(), "35350004");

    // Shelves on another module are a set of their own.
    SkarvoProduct* other = OnWall("FLOOR_MODULE_35_TALL", {1, -1.3f});
    SkarvoProduct* alone = On(other, 2, "GLASS_SHELF_35");
    EXPECT_EQ(alone->GetVarenr(), "35350002");
}

TEST_F(BundleTest, SetFollowsTheShelvesAsTheyAreNow) {
    shelves[0]->Erase();  // the master goes; the next one takes over
    EXPECT_EQ(shelves[1]->GetVarenr(), "35350002");
    EXPECT_EQ(shelves[2]->GetVarenr(), "n/a");
    RuntimeUndo::Undo();
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"35350004", "n/a", "n/a"}));
}

TEST_F(BundleTest, NoSetLargeEnoughPricesNone) {
    for (SkarvoProduct* s : shelves) s->gameObject()->GetComponent<VarenrBundleFixed>()->bundles = {{"35350002", 2}};
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"n/a", "n/a", "n/a"}));
    EXPECT_TRUE(Warned("No varenr found for GLASS_SHELF_35 with amount 3"));
}

// The same rule with standard numbers and with numbers per material, on
// shelves whose pricing component is replaced before anything asks them.
TEST_F(BundleTest, StandardAndPerMaterialBundles) {
    SkarvoProduct* carrier = OnWall("FLOOR_MODULE_35_TALL", {1, -1.3f});
    std::vector<SkarvoProduct*> standard, perMaterial;
    for (int id : {1, 2, 3}) {
        SkarvoProduct* s = On(carrier, id, "GLASS_SHELF_35");
        world.DestroyImmediate(s->gameObject()->GetComponent<VarenrBundleFixed>());
        auto* b = s->gameObject()->AddComponent<VarenrBundleStandard>();
        VarenrBundleStandard::Bundle two, four;
        two.amount = 2;
        two.unique = "7002";
        four.amount = 4;
        four.unique = "7004";
        b->bundles = {two, four};
        s->hMaterial = Mat("16");
        standard.push_back(s);
    }
    for (SkarvoProduct* s : shelves) {
        world.DestroyImmediate(s->gameObject()->GetComponent<VarenrBundleFixed>());
        auto* b = s->gameObject()->AddComponent<VarenrBundleFixedAlt>();
        b->bundles = {{"A4", 4, Ref<SkarvoMaterial>(Mat("16"))}, {"B4", 4, Ref<SkarvoMaterial>(Mat("81"))}};
        s->hMaterial = Mat("81");
    }

    EXPECT_EQ(standard[0]->GetVarenr(), "31167004");
    EXPECT_EQ(standard[1]->GetVarenr(), "n/a");
    standard[0]->hMaterial = Mat("20");
    EXPECT_EQ(standard[0]->GetVarenr(), "39207004");
    SkarvoMaterial* odd = world.assets().Create<SkarvoMaterial>("Odd");
    odd->id = "77";
    odd->priceGroup = 7;
    standard[0]->hMaterial = odd;
    EXPECT_EQ(standard[0]->GetVarenr(), "39777004");  // unknown group: the first prefix
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Price group 7 not configured"), infos.end());

    EXPECT_EQ(Numbers(), (std::vector<std::string>{"B4", "n/a", "n/a"}));
    shelves[0]->hMaterial = Mat("72");
    EXPECT_EQ(shelves[0]->GetVarenr(), "n/a");
    EXPECT_TRUE(Warned("No varenr found for GLASS_SHELF_35 with amount 3 material MATERIAL_BLACK (SkarvoMaterial)"));
}

}  // namespace
}  // namespace catalogue_test
