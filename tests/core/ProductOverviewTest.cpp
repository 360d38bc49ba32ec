/*
 * Builds small sets of priced products and checks how two separate overview templates group them.
 * The core one makes a line for each id and adds up prices through functions passed to it, while
 * the one in Extras groups by variant key and renders the groups as text. Both can work from a
 * given list or from the registered products, so each test's expected counts depend on which
 * products it has created by then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Extras/ProductOverview.h"
#include "core/Product.h"
#include "core/ProductOverview.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace StandardConfigurator {

// A product that knows its line identifier, price and variant.
class PricedProduct : public Product, public Extras::IVariantKey, public Extras::IBaseKey {
    SKARVO_TYPE(PricedProduct, Product)

public:
    std::string id;
    int32_t price = 0;
    std::string base;

    std::string GetVariantKey() override { return id; }
    std::string GetBaseKey() override { return base; }
};

SKARVO_DEFINE_TYPE(PricedProduct)

namespace {

class ProductOverviewTest : public ::testing::Test {
protected:
    PricedProduct* Priced(const std::string& id, int32_t price, const std::string& base = "") {
        auto* p = world.CreateGameObject(id)->AddComponent<PricedProduct>();
        p->id = id;
        p->price = price;
        p->base = base;
        return p;
    }
    static std::string Id(PricedProduct* p) { return p->id; }
    static int32_t Price(PricedProduct* p) { return p->price; }

    World world;
};

TEST_F(ProductOverviewTest, LinesCountByIdAndTotalAddsEveryPrice) {
    PricedProduct* a1 = Priced("A", 10);
    PricedProduct* b = Priced("B", 20);
    PricedProduct* a2 = Priced("A", 12);
    ProductOverview<PricedProduct> overview({a1, b, a2}, Id, Price);
    ASSERT_EQ(overview.products.size(), 2u);
    const auto& lineA = overview.products[0];
    const auto& lineB = overview.products[1];
    EXPECT_EQ(lineA.id, "A");
    EXPECT_EQ(lineA.count, 2);
    // The unit price comes from the first product with the id, so the 12 of a2 is not seen here.
    EXPECT_EQ(lineA.singlePrice, 10);
    EXPECT_EQ(lineA.references, (std::vector<Ref<PricedProduct>>{a1, a2}));
    // Count times unit price, 2 x 10 = 20, rather than the real sum of 10 + 12 = 22.
    EXPECT_EQ(lineA.totalPrice(), 20);
    EXPECT_EQ(lineB.id, "B");
    EXPECT_EQ(lineB.count, 1);
    EXPECT_EQ(lineB.singlePrice, 20);
    EXPECT_EQ(overview.totalPrice, 42);  // while the lines add up to 40
}

TEST_F(ProductOverviewTest, EmptyListGivesNoLines) {
    ProductOverview<PricedProduct> overview(std::vector<PricedProduct*>{}, Id, Price);
    EXPECT_TRUE(overview.products.empty());
    EXPECT_EQ(overview.totalPrice, 0);
}

TEST_F(ProductOverviewTest, RegistryOverviewSkipsProductsOfOtherKinds) {
    PricedProduct* b = Priced("B", 5);
    world.CreateGameObject("plain")->AddComponent<Product>();
    PricedProduct* c = Priced("C", 7);
    int calls = 0;
    // Without a list the products come from the registry, in the order they were created. The
    // plain Product is passed over before the id function runs, so the counter ends at 2, one call
    // for each line.
    ProductOverview<PricedProduct> overview(
        [&](PricedProduct* p) {
            ++calls;
            return p->id;
        },
        Price);
    ASSERT_EQ(overview.products.size(), 2u);
    EXPECT_EQ(overview.products[0].references, (std::vector<Ref<PricedProduct>>{b}));
    EXPECT_EQ(overview.products[1].references, (std::vector<Ref<PricedProduct>>{c}));
    EXPECT_EQ(overview.totalPrice, 12);
    EXPECT_EQ(calls, 2);

    // A snapshot: later products do not appear in it.
    Priced("D", 1);
    EXPECT_EQ(overview.products.size(), 2u);
}

TEST_F(ProductOverviewTest, VariantGroupsAndTheirText) {
    PricedProduct* templ = Priced("tall", 0, "cabinet");
    PricedProduct* x = Priced("tall", 1, "cabinet");
    x->sourcePrefab = templ;
    PricedProduct* y = Priced("low", 1, "cabinet");
    PricedProduct* z = Priced("tall", 1, "cabinet");
    // The list leaves out templ, which is still registered because it was created in the same
    // world. That is why "tall" counts 2 here and 3 in the overview of all products below.
    std::vector<PricedProduct*> list{x, y, z};
    Extras::ProductOverview<PricedProduct> overview(&list);
    ASSERT_EQ(overview.productGroups.size(), 2u);
    EXPECT_EQ(overview.productGroups[0].variantKey, "tall");
    EXPECT_EQ(overview.productGroups[0].baseKey, "cabinet");
    EXPECT_EQ(overview.productGroups[0].Count(), 2);
    // The prefab comes from x; z has the same key but no prefab and does not clear it.
    EXPECT_EQ(overview.productGroups[0].sourcePrefab, templ);
    EXPECT_EQ(overview.productGroups[1].sourcePrefab, nullptr);
    // Groups appear in the order their key was first met, and each entry, the last one included,
    // ends with a semicolon and a space.
    EXPECT_EQ(overview.ToString(), "ProductOverview\n2xtall; 1xlow; ");

    Extras::ProductOverview<PricedProduct> all(nullptr);  // every registered one
    EXPECT_EQ(all.ToString(), "ProductOverview\n3xtall; 1xlow; ");
}

}  // namespace
}  // namespace StandardConfigurator
