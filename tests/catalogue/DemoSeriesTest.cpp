/*
 * Compares product templates with the service's JSON catalogue and with the price lists of three
 * countries, then places furniture on a wall to see which snap points hide each other. The data
 * tests look templates up by key; the pricing test also sets hMaterial on the template before
 * asking for its number and puts it back to null afterwards. The layout tests put parts on a
 * module's points, tick the world and then read Hidden(), so a step builds on the parts left by
 * the one before. The door test drags parts in through the click manager and counts undo steps.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CatalogueFixture.h"
#include "PriceListFile.h"
#include "catalogue/DriverWarning.h"
#include "catalogue/VarenrStandard.h"

namespace catalogue_test {
namespace {

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded JSON value
// instead of a parse error. SKARVO_SOURCE_DIR must be a string literal, as it is joined to the
// path at compile time.
nlohmann::json ReadCatalogue(const std::string& file) {
    std::ifstream in(std::string(SKARVO_SOURCE_DIR "/content/catalogue/") + file);
    return nlohmann::json::parse(in, nullptr, false);
}

using DemoSeriesTest = CatalogueFixture;

// The app's templates and materials match the service's catalogue: keys,
// materials offered, item numbers and free items, names and price groups.
TEST_F(DemoSeriesTest, TemplatesMatchTheServicesCatalogue) {
    nlohmann::json products = ReadCatalogue("products.json")["products"];
    // An empty list would run the loop zero times and pass with nothing compared.
    ASSERT_FALSE(products.empty());
    for (const auto& entry : products) {
        const std::string key = entry["key"];
        SCOPED_TRACE(key);
        SkarvoProduct* t = Template(key);
        // Stops here because the lines below dereference the template.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->key.Fallback(), entry["names"]["en"].get<std::string>());
        std::vector<std::string> offered;
        for (SkarvoMaterial* m : t->GetAvailableMaterials())
            offered.push_back(m->id);
        // Vectors compare element by element, so the template must offer its materials in the
        // catalogue's order, not just the same set.
        EXPECT_EQ(offered, entry["materials"].get<std::vector<std::string>>());
        // An entry without this field counts as an empty list, so its template must have no extra
        // free items either.
        EXPECT_EQ(t->extraFreeVarenr, entry.value("extraFreeVarenr", std::vector<std::string>{}));
        const auto& number = entry["itemNumber"];
        // Other kinds of item number are not compared in this test.
        if (number["kind"] == "standard") {
            auto* v = t->gameObject()->GetComponent<VarenrStandard>();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->unique, number["unique"].get<std::string>());
            EXPECT_EQ(v->contains, number["contains"].get<int>());
            // These four parts are fixed here rather than read from the catalogue, so a standard
            // template with other values fails even when its entry matches.
            EXPECT_EQ(std::vector<std::string>({v->p1, v->p2, v->p3, v->p4}),
                      std::vector<std::string>({"39", "31", "39", "39"}));
        }
    }
    const nlohmann::json materials = ReadCatalogue("materials.json")["materials"];
    for (const auto& m : materials) {
        SkarvoMaterial* material = Mat(m["code"]);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->NameKey(), m["nameKey"].get<std::string>());
        EXPECT_EQ(material->priceGroup, m["priceGroup"].get<int>());
        EXPECT_EQ(material->displayName.Fallback(), m["names"]["en"].get<std::string>());
    }
}

TEST_F(DemoSeriesTest, EveryTemplateInEveryMaterialIsPricedInEveryCountry) {
    world.assets().LoadFolder("templates");
    for (int country : {1, 2, 3}) {
        SCOPED_TRACE(country);
        PriceListFile prices = PriceListFile::Load(country);
        // A short or empty list stops the test here instead of reporting a failure for one item
        // number after another.
        ASSERT_GT(prices.rows.size(), 300u);
        int checked = 0;
        for (GameObject* t : world.assets().templates()) {
            auto* p = t->GetComponent<SkarvoProduct>();
            if (!p) continue;
            std::vector<SkarvoMaterial*> materials = p->GetAvailableMaterials();
            // A product without materials still gets one pass, priced with hMaterial at null.
            if (materials.empty()) materials.push_back(nullptr);
            for (SkarvoMaterial* m : materials) {
                // GetVarenr() takes no argument and answers for the product's current material, so
                // the template itself is given one material after the other.
                p->hMaterial = m;
                std::string number = p->GetVarenr();
                if (number == "n/a") {
                    // A ready-made group is priced by what it brings in.
                    if (p->spawnInstead.empty()) {
                        // The one template allowed to have neither an item number nor parts to
                        // spawn.
                        EXPECT_EQ(p->GetKey(), "DECOR_PLANT");
                    }
                    for (const SerializedProduct& r : p->spawnInstead) {
                        SkarvoProduct* part = Template(r.productKey);
                        ASSERT_NE(part, nullptr);
                        // The part is a template too, so its material is set just for this lookup
                        // and cleared again below. Parts do not add to the checked count.
                        part->hMaterial = Mat(r.materialKey);
                        EXPECT_TRUE(prices.Has(part->GetVarenr())) << p->GetKey() << ": " << r.productKey;
                        part->hMaterial = nullptr;
                    }
                    continue;
                }
                EXPECT_TRUE(prices.Has(number)) << p->GetKey() << " in " << (m ? m->id : "none") << ": " << number;
                ++checked;
            }
            // The same templates are walked again for the next country, so no material may stay
            // behind.
            p->hMaterial = nullptr;
        }
        // Proves that the loop really priced something; without it, templates that all answered
        // "n/a" could pass.
        EXPECT_GT(checked, 300);
    }
}

TEST_F(DemoSeriesTest, SnapPointIdsOfTheGalleryScenes) {
    struct Case {
        const char* key;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"WALL_MODULE_70", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 30, 40, 41, 42, 43, 60, 61}},
        {"WALL_MODULE_35", {1, 2, 3, 10, 30, 40, 41, 42, 43, 60, 61}},
        {"FLOOR_MODULE_70", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 30, 40, 41, 42, 43, 50, 61}},
        {"FLOOR_MODULE_35_TALL", {1, 2, 3, 15, 10, 20, 30, 40, 41, 42, 43, 50, 61}},
        {"WALL_SHELF_70", {30, 60, 61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<int> ids;
        for (SnapPoint* p : Template(c.key)->snapPoints())
            ids.push_back(dynamic_cast<SkarvoSnapPoint*>(p)->id);
        // Both lists are sorted, so the order of points in a template is free, while a missing,
        // extra or duplicate id still fails. The expected ids of FLOOR_MODULE_35_TALL, for one,
        // are not written in order.
        std::vector<int> sorted = ids, expected = c.ids;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
    EXPECT_NE(Template("LED_LIGHT_70")->gameObject()->GetComponent<DriverWarning>(), nullptr);
    EXPECT_NE(Template("LED_LIGHT_35")->gameObject()->GetComponent<DriverWarning>(), nullptr);
}

TEST_F(DemoSeriesTest, CompartmentsAndFrontsTakeRoomFromEachOther) {
    AddRoom();
    SkarvoProduct* m = OnWall("FLOOR_MODULE_70", {0, -1.3f});
    world.Tick();
    // Returns the hidden ids in the order they were asked for, which is why the expected lists
    // below end in 50, 40 and not 40, 50.
    auto hidden = [&](std::vector<int> ids) {
        std::vector<int> out;
        for (int id : ids)
            if (Point(m, id)->Hidden()) out.push_back(id);
        return out;
    };
    const std::vector<int> watched{2, 3, 6, 7, 8, 9, 10, 11, 12, 20, 50, 40};
    EXPECT_TRUE(hidden(watched).empty());

    SkarvoProduct* full = On(m, 2, "SHELF_70");  // the whole middle level
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 6, 7}));
    // Frees the level again, so that point 6 can take a half shelf. Point 7, the other half, then
    // shows once more, while 2 stays hidden because a whole shelf no longer fits.
    Snap(full)->SetPoint(nullptr);
    On(m, 6, "SHELF_35");  // its left half
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 6}));

    // Adds 3, 8 and 9 to the hidden points. Point 20 itself stays out of the list although the
    // drawer sits on it.
    On(m, 20, "DRAWER_70");  // the drawer and the top level block each other
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 3, 6, 8, 9}));

    SkarvoProduct* left = On(m, 11, "DOOR_35");  // one half of the front: the flap door gives way
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 3, 6, 8, 9, 10, 11}));
    SkarvoProduct* right = On(m, 12, "DOOR_35");  // the other half is still free for a second door
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 3, 6, 8, 9, 10, 11, 12}));

    On(m, 40, "LEG");  // a leg in one corner leaves no room for a plinth
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 3, 6, 8, 9, 10, 11, 12, 50, 40}));

    // Both doors must go before the flap door can take point 10. The expected list stays the same,
    // but 11 and 12 are now hidden by the flap door instead of holding doors themselves.
    Snap(left)->SetPoint(nullptr);
    Snap(right)->SetPoint(nullptr);
    On(m, 10, "FLAP_DOOR_70");  // the full-width front leaves room for neither door
    world.Tick();
    EXPECT_EQ(hidden(watched), (std::vector<int>{2, 3, 6, 8, 9, 10, 11, 12, 50, 40}));
}

// Every 70 cm module takes two single doors dragged in one after the other,
// gives the whole front to a flap door, and its door set still replaces a
// flap door in one step.
TEST_F(DemoSeriesTest, SeventyCentimetreModulesTakeTwoDoorsOrAFlapDoor) {
    struct Case {
        const char* module;
        const char* door;
        float bottom;  // wall coordinates of the module's bottom
    };
    const Case cases[] = {
        {"WALL_MODULE_70", "DOOR_35", 0},
        {"WALL_MODULE_70_TALL", "DOOR_35_TALL", 0},
        {"FLOOR_MODULE_70", "DOOR_35", -1.3f},
        {"FLOOR_MODULE_70_TALL", "DOOR_35_TALL", -1.3f},
    };
    AddRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // Each module starts from an empty history, so the count of 2 after its two doors holds
        // for every case.
        RuntimeUndo::ClearHistory();
        SkarvoProduct* m = OnWall(c.module, {0, c.bottom});
        world.Tick();
        // Plays a drag from the menu: the press begins over empty room, the hidden new product
        // takes that press over through SimulateClick, and the release drops it on the point. The
        // press has to come first, since the product joins one already under way.
        auto dragIn = [&](const std::string& key, int pointId) {
            Down(ScreenOfWall({1.7f, 1.1f}));
            SkarvoProduct* p = Spawn(key);
            p->gameObject()->SetActive(false);
            p->draggable()->spawning = true;
            manager->SimulateClick({p->draggable()});
            MoveTo(ScreenOf(Point(m, pointId)->transform()->position()));
            Up();
            world.Tick();
            return p;
        };

        SkarvoProduct* left = dragIn(c.door, 11);
        EXPECT_EQ(At(m, 11), left);
        EXPECT_TRUE(Point(m, 10)->Hidden());
        EXPECT_FALSE(Point(m, 12)->Hidden());
        SkarvoProduct* right = dragIn(c.door, 12);
        EXPECT_EQ(At(m, 12), right);
        EXPECT_EQ(At(m, 11), left);
        EXPECT_EQ(RuntimeUndo::undoCount(), 2u);

        // One undo for each door clears the front and brings point 10 back for the flap door.
        RuntimeUndo::Undo();
        RuntimeUndo::Undo();
        world.Tick();
        EXPECT_FALSE(Point(m, 10)->Hidden());
        SkarvoProduct* flap = On(m, 10, "FLAP_DOOR_70");
        world.Tick();
        EXPECT_TRUE(Point(m, 11)->Hidden());
        EXPECT_TRUE(Point(m, 12)->Hidden());

        AccessoryGroup* doorSet = nullptr;
        for (AccessoryGroup& g : m->accessoryButtons)
            if (g.mainProduct && g.mainProduct->GetKey() == c.door) doorSet = &g;
        ASSERT_NE(doorSet, nullptr);
        // Attach() must take the flap door off and put both doors on in a single step, so the
        // count is compared with the one taken just before.
        const size_t steps = RuntimeUndo::undoCount();
        doorSet->Attach();
        EXPECT_EQ(RuntimeUndo::undoCount(), steps + 1);
        ASSERT_NE(At(m, 11), nullptr);
        ASSERT_NE(At(m, 12), nullptr);
        EXPECT_EQ(At(m, 11)->GetKey(), c.door);
        EXPECT_EQ(At(m, 12)->GetKey(), c.door);
        EXPECT_EQ(At(m, 10), nullptr);
        // The flap door is switched off rather than destroyed, so its pointer can still be read
        // here.
        EXPECT_FALSE(flap->gameObject()->activeSelf());

        m->gameObject()->SetActive(false);  // out of the next module's way
        world.Tick();
    }
}

}  // namespace
}  // namespace catalogue_test
