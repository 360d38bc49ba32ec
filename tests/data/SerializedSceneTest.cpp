// Scene snapshots: packing a room, the exact JSON text, rebuilding rooms
// from it (the gallery's stored scenes too), and what a damaged or hostile
// snapshot does: records skipped with a warning, or the whole text refused
// with the room left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "catalogue/CatalogueFixture.h"
#include "catalogue/SkarvoProductOverview.h"
#include "core/MultiCommand.h"
#include "data/scene/SceneLoader.h"
#include "data/scene/SerializedScene.h"
#include "data/server/Dealer.h"
#include "platform/scene/GameObject.h"

namespace {

using catalogue_test::CatalogueFixture;
using StandardConfigurator::Product;

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string,
    // which FromJson then refuses as invalid JSON.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One record as the service's serializer writes it.
std::string Record(const std::string& key, int supp = -1, int attachId = -1, int attachIndex = -1,
                   const std::string& material = "", const std::string& pos = R"({"x":0.0,"y":0.0})") {
    // The arguments are pasted in without escaping, so pos can carry deliberately odd JSON such as
    // {"x":"Infinity","y":0}. The defaults of -1 mean no carrier and no snap point, which is a
    // product standing on the room itself. "flipped" is fixed to false; tests that need a mirrored
    // record write it out.
    return R"({"productKey":")" + key + R"(","materialKey":")" + material + R"(","suppProductIndex":)" +
           std::to_string(supp) + R"(,"suppAttachId":)" + std::to_string(attachId) + R"(,"suppAttachIndex":)" +
           std::to_string(attachIndex) + R"(,"localPos":)" + pos + R"(,"flipped":false})";
}
// Joins records into a whole snapshot. The series ID is fixed at 1, which matters to the loader
// tests: they expect that series to be selected.
std::string Scene(const std::vector<std::string>& records, int drivers = 0, int faders = 0) {
    std::string text = R"({"seriesID":1,"products":[)";
    for (size_t i = 0; i < records.size(); ++i)
        text += (i ? "," : "") + records[i];
    return text + "],\"drivers\":" + std::to_string(drivers) + ",\"faders\":" + std::to_string(faders) + "}";
}

class SerializedSceneTest : public CatalogueFixture {
protected:
    // The two count offsets are static and survive from test to test, so they are cleared here as
    // well as in TearDown. The current series is static too, and is reset so that no later test
    // sees one from this test's dealer.
    void SetUp() override {
        AddRoom();
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
    }
    void TearDown() override {
        SkarvoProductOverview::SetDriverCountOffset(0);
        SkarvoProductOverview::SetFaderCountOffset(0);
        Dealer::Data::Series::SetCurrent(nullptr);
    }

    // The room's products that are switched on, as the snapshot sees them.
    std::vector<SkarvoProduct*> Placed() {
        // The result follows the order of Product::all. Tests rely on that order when they take
        // placed[0] as the carrier and placed[1] as what it carries.
        std::vector<SkarvoProduct*> out;
        for (Product* p : Product::all)
            if (auto* f = dynamic_cast<SkarvoProduct*>(p); f && f->gameObject()->activeSelf()) out.push_back(f);
        return out;
    }
    std::string Pack() { return SerializedScene::PackFromScene().ToJson(); }
    // Reads and unpacks into the room as it is; false when the text is refused.
    bool Unpack(const std::string& text) {
        // Adds to whatever already stands in the room. Callers that need a bare room call
        // EmptyRoom first.
        SerializedScene scene;
        std::string error;
        if (!SerializedScene::FromJson(text, scene, error)) return false;
        scene.UnpackToScene();
        world.Tick();
        return true;
    }
    void EmptyRoom() {
        // Loops over a copy, because destroyed products leave Product::all and would otherwise
        // disturb the iteration. The list is checked only after a tick. A failing ASSERT ends just
        // this helper, not the test that called it.
        for (Product* p : std::vector<Product*>(Product::all))
            world.Destroy(p->gameObject());
        world.Tick();
        ASSERT_TRUE(Product::all.empty());
    }
};

TEST_F(SerializedSceneTest, CabinetWithShelfAndMirroredDoorPacksToTheServiceText) {
    SkarvoProduct* module = OnWall("WALL_MODULE_35", {-0.5f, 0.45f});
    On(module, 1, "SHELF_35");
    SkarvoProduct* door = On(module, 10, "DOOR_35");
    // A negative x scale is how mirroring shows on the product; it packs as "flipped":true and
    // leaves localPos alone.
    door->transform()->SetLocalScale({-1, 1, 1});
    // Only the module is given the material here, yet all three records below carry "86": the
    // change reaches the shelf and door it holds.
    module->ChangeMaterial(Mat("86"), true);
    SkarvoProductOverview::SetDriverCountOffset(2);
    SkarvoProductOverview::SetFaderCountOffset(1);
    world.Tick();

    // Compares the text as a whole, so member order and number format (0.0, not 0) are part of the
    // contract. suppProductIndex 0 refers to the module's place in the products array, and
    // seriesID is 0 with no series selected.
    EXPECT_EQ(Pack(), R"({"seriesID":0,"products":[)"
                      R"({"productKey":"WALL_MODULE_35","materialKey":"86","suppProductIndex":-1,"suppAttachId":-1,)"
                      R"("suppAttachIndex":-1,"localPos":{"x":-0.5,"y":0.45},"flipped":false},)"
                      R"({"productKey":"SHELF_35","materialKey":"86","suppProductIndex":0,"suppAttachId":1,)"
                      R"("suppAttachIndex":-1,"localPos":{"x":0.0,"y":0.0},"flipped":false},)"
                      R"({"productKey":"DOOR_35","materialKey":"86","suppProductIndex":0,"suppAttachId":10,)"
                      R"("suppAttachIndex":-1,"localPos":{"x":0.0,"y":0.0},"flipped":true}],"drivers":2,"faders":1})");
}

TEST_F(SerializedSceneTest, HiddenProductsAreLeftOutAndWhatTheyCarriedStandsOnTheRoom) {
    SkarvoProduct* module = OnWall("WALL_MODULE_70", {0, 0.5f});
    SkarvoProduct* shelf = On(module, 1, "SHELF_70");
    world.Tick();
    module->gameObject()->SetActive(false);
    SerializedScene scene = SerializedScene::PackFromScene();
    ASSERT_EQ(scene.products.size(), 1u);
    EXPECT_EQ(scene.products[0].productKey, "SHELF_70");
    EXPECT_EQ(scene.products[0].suppProductIndex, -1);
    // The level still counts the hidden carrier: the shelf stays at level 1 although its record
    // names no carrier.
    EXPECT_EQ(SerializedScene::GetProductHierarchyLevel(shelf), 1);
    EXPECT_EQ(SerializedScene::GetProductHierarchyLevel(module), 0);
}

TEST_F(SerializedSceneTest, CarriersComeBeforeWhatTheyCarryWhateverTheOrderOfCreation) {
    // Creation order is module, light, module, shelf. Packing moves both modules to the front, and
    // products on the same level keep the order in which they were made.
    SkarvoProduct* first = OnWall("WALL_MODULE_35", {-1, 0.5f});
    SkarvoProduct* light = On(first, 30, "LED_LIGHT_35");
    SkarvoProduct* second = OnWall("WALL_MODULE_35", {1, 0.5f});
    On(second, 1, "SHELF_35");
    (void)light;
    world.Tick();
    SerializedScene scene = SerializedScene::PackFromScene();
    std::vector<std::string> keys;
    for (size_t i = 0; i < scene.products.size(); ++i) {
        keys.push_back(scene.products[i].productKey);
        // Unpacking needs a carrier to exist before what it carries, so an index must point
        // backwards. The shelf at position 3 may name 2 at most; the modules have -1, which passes
        // even at position 0.
        EXPECT_LT(scene.products[i].suppProductIndex, static_cast<int>(i));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"WALL_MODULE_35", "WALL_MODULE_35", "LED_LIGHT_35", "SHELF_35"}));
}

// Every stored scene of the demo gallery rebuilds every one of its products,
// and a rebuilt room packs to the same text again.
TEST_F(SerializedSceneTest, StoredGalleryScenesRebuildCompletely) {
    for (const auto& entry : std::filesystem::directory_iterator(SKARVO_SOURCE_DIR "/content/catalogue/scenes")) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string stored = ReadFile(entry.path());
        SerializedScene scene;
        std::string error;
        ASSERT_TRUE(SerializedScene::FromJson(stored, scene, error)) << error;
        // Warnings pile up over the loop, so they are cleared for the file at hand.
        warnings.clear();
        scene.UnpackToScene();
        world.Tick();
        EXPECT_EQ(warnings, std::vector<std::string>{});
        // Accessory sets the scene holds in part (a light without its grommet) are completed.
        EXPECT_GE(Placed().size(), scene.products.size());
        // The comparison uses the text packed from the rebuilt room, not the stored one, because
        // completing an accessory set can add products that the stored text lacks. From then on
        // packing and unpacking must be stable.
        const std::string packed = Pack();
        EmptyRoom();
        ASSERT_TRUE(Unpack(packed));
        EXPECT_EQ(Pack(), packed);
        EmptyRoom();
    }
}

TEST_F(SerializedSceneTest, MirroredRecordUnpacksMirroredAndFaderOffsetIsCappedByDrivers) {
    // The door's record leaves out materialKey, suppAttachIndex and localPos, so this also shows
    // that absent members are accepted.
    ASSERT_TRUE(Unpack(R"({"seriesID":0,"products":[)" + Record("WALL_MODULE_35", -1, -1, -1, "16") + "," +
                       R"({"productKey":"DOOR_35","suppProductIndex":0,"suppAttachId":10,"flipped":true}],)"
                       R"("drivers":2,"faders":3})"));
    std::vector<SkarvoProduct*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_LT(placed[1]->transform()->localScale().x, 0);
    EXPECT_EQ(At(placed[0], 10), placed[1]);
    EXPECT_EQ(Code(placed[0]), "16");
    EXPECT_EQ(SkarvoProductOverview::driverCountOffset(), 2);
    // Three faders were asked for, but with two drivers the offset stops at 2.
    EXPECT_EQ(SkarvoProductOverview::faderCountOffset(), 2);
}

TEST_F(SerializedSceneTest, PointIdWinsOverPointIndexAndTheIndexAloneIsUsedWithoutAnId) {
    // The index in a record counts positions in the product's snapPoints list, so the test looks
    // up where ids 2 and 30 lie instead of assuming a position.
    SkarvoProduct* templ = Template("WALL_MODULE_70");
    const auto& points = templ->snapPoints();
    // -1 stands for not found. The two ASSERT_GE checks stop the test before such a value could
    // pass as "no index" in a record.
    int shelf2Index = -1, lightIndex = -1;
    for (size_t i = 0; i < points.size(); ++i)
        if (auto* p = dynamic_cast<SkarvoSnapPoint*>(points[i])) {
            if (p->id == 2) shelf2Index = static_cast<int>(i);
            if (p->id == 30) lightIndex = static_cast<int>(i);
        }
    ASSERT_GE(shelf2Index, 0);
    ASSERT_GE(lightIndex, 0);
    // The shelf's record contradicts itself: id 1, but the index of the point with id 2. It must
    // land on id 1. The light has id -1, so its index alone decides and leads to id 30.
    ASSERT_TRUE(Unpack(Scene(
        {Record("WALL_MODULE_70"), Record("SHELF_70", 0, 1, shelf2Index), Record("LED_LIGHT_70", 0, -1, lightIndex)})));
    SkarvoProduct* module = Placed()[0];
    EXPECT_EQ(At(module, 1)->GetKey(), "SHELF_70");
    EXPECT_EQ(At(module, 30)->GetKey(), "LED_LIGHT_70");
}

// A record that cannot be used is skipped with a warning; the others load.
TEST_F(SerializedSceneTest, UnusableRecordsAreSkippedWithAWarning) {
    struct Case {
        std::string record;
        std::string warning;
        size_t placed;  // with the module before it
    };
    // The module is record 0 and the record under test is record 1, so 0 is the only carrier index
    // that works here; -1 means none, while -2 is an error. An unknown material or an unknown
    // point id still leaves the product created, hence 2 placed. Where two shelves want the same
    // point, the first keeps it. "Infinity" gets through reading and is refused only when the
    // position is used.
    const std::vector<Case> cases = {
        {Record("NO_SUCH_PRODUCT"), "No product template found in resources for key: NO_SUCH_PRODUCT", 1},
        {Record("SHELF_70", 0, 1, -1, "ZZ"), "No material found in resources for key: ZZ", 2},
        {Record("SHELF_70", 1, 1), "Support product index 1 of SHELF_70 is outside", 1},    // itself
        {Record("SHELF_70", 7, 1), "Support product index 7 of SHELF_70 is outside", 1},    // forward
        {Record("SHELF_70", -2, 1), "Support product index -2 of SHELF_70 is outside", 1},  // negative
        {Record("SHELF_70", 0, -1, 9999), "Snap point index 9999 of SHELF_70 is outside", 1},
        {Record("SHELF_70", 0, -1, -7), "Snap point index -7 of SHELF_70 is outside", 1},
        {Record("SHELF_70", 0, 777), "DraggableSnap or SnapPoint is null", 2},  // created, unplaced
        {Record("SHELF_70", 0, 1) + "," + Record("SHELF_35", 0, 1), "is already taken; skipped", 2},
        {Record("WALL_MODULE_35", -1, -1, -1, "", R"({"x":1e30,"y":0})"), "is out of range; skipped", 1},
        {Record("WALL_MODULE_35", -1, -1, -1, "", R"({"x":"Infinity","y":0})"), "is out of range", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        warnings.clear();
        // Unpack must return true even for the bad records: the text is readable, and only the
        // single record is dropped.
        ASSERT_TRUE(Unpack(Scene({Record("WALL_MODULE_70", -1, -1, -1, "", R"({"x":1.0,"y":0.5})"), c.record})));
        EXPECT_TRUE(Warned(c.warning)) << ::testing::PrintToString(warnings);
        EXPECT_EQ(Placed().size(), c.placed);
        EmptyRoom();
    }
}

TEST_F(SerializedSceneTest, RecordsOnAMissingCarrierAreSkippedAndTheRestStillLoads) {
    // Skipped records keep their place in the numbering. Records 0 to 2 produce nothing, yet the
    // last shelf's carrier index 3 still finds WALL_MODULE_35, the fourth record. The first shelf
    // fails only because its carrier, record 0, was not created.
    ASSERT_TRUE(
        Unpack(Scene({Record("NO_SUCH_MODULE"), Record("SHELF_70", 0, 1), Record("ignore"),
                      Record("WALL_MODULE_35", -1, -1, -1, "", R"({"x":-1,"y":0.5})"), Record("SHELF_35", 3, 1)})));
    EXPECT_TRUE(Warned("Support product 0 of SHELF_70 was not created"));
    EXPECT_TRUE(Warned("spawnedProducts[0] is null"));
    EXPECT_TRUE(Warned("spawnedProducts[1] is null"));
    EXPECT_TRUE(Warned("spawnedProducts[2] is null"));
    std::vector<SkarvoProduct*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(At(placed[0], 1), placed[1]);
}

TEST_F(SerializedSceneTest, TextsThatAreNoSnapshotAreRefusedWhole) {
    // The inputs for the limits: 100,000 open brackets, 100,000 product records, and a pad string
    // of 50 << 20 = 52,428,800 characters. The last two are well-formed JSON, so a parse error
    // cannot be what refuses them.
    std::string deep(100000, '[');
    std::string many = R"({"products":[)";
    for (int i = 0; i < 100000; ++i)
        many += std::string(i ? "," : "") + R"({"productKey":"ignore"})";
    many += "]}";
    std::string huge = R"({"products":[],"pad":")" + std::string(50u << 20, 'x') + "\"}";
    // The second text is a part of the expected message; for wrong types it is the name of the
    // offending member. 1.5 is no integer, and 99999999999 does not fit a 32-bit int. A localPos
    // without y is refused, although a record may leave out localPos altogether.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not valid JSON"},
        {"{\"seriesID\":1,", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"seriesID":"1"})", "seriesID"},
        {R"({"products":{"productKey":"SHELF_70"}})", "products"},
        {R"({"products":[{"productKey":7}]})", "productKey"},
        {R"({"products":[{"suppProductIndex":1.5}]})", "suppProductIndex"},
        {R"({"products":[{"suppProductIndex":99999999999}]})", "suppProductIndex"},
        {R"({"products":[{"localPos":{"x":1}}]})", "localPos"},
        {R"({"products":[{"flipped":"yes"}]})", "flipped"},
        {R"({"drivers":[]})", "drivers"},
        {"{\"a\":" + deep, "nested too deeply"},
        {many, "too many products"},
        {huge, "too large"},
    };
    for (const auto& [text, reason] : cases) {
        // Shortened, since one of the texts is more than 50 million characters long.
        SCOPED_TRACE(text.substr(0, 80));
        SerializedScene scene;
        // A marker value: a refused text must not have touched the caller's scene, so it has to be
        // 42 afterwards.
        scene.drivers = 42;
        std::string error;
        EXPECT_FALSE(SerializedScene::FromJson(text, scene, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(scene.drivers, 42);
    }
}

// ---- scene loading: the room is replaced only by a readable snapshot

class SceneLoaderTest : public SerializedSceneTest {
protected:
    void SetUp() override {
        // The base must run first, because it adds the room that the product below is placed in.
        SerializedSceneTest::SetUp();
        dealer = world.assets().Create<Dealer>("dealer");
        // Two series with one product apiece: WALL_MODULE_35 belongs to series 1 and WALL_SHELF_70
        // to series 2. The tests tell by these which series a scene's products lead to.
        for (auto [id, key, product] : {std::tuple{1, "MODULE", "WALL_MODULE_35"}, {2, "SHELVING", "WALL_SHELF_70"}}) {
            Dealer::Data::Series s;
            s.serieID = id;
            s.key = key;
            s.categories.push_back({"CATEGORY", {{product, {}}}});
            dealer->data.series.push_back(s);
        }
        existing = OnWall("WALL_MODULE_70", {0, 0.5f});
        world.Tick();
        // One step to undo and one to redo.
        existing->ChangeMaterial(Mat("82"), true);
        StandardConfigurator::RuntimeUndo::Record(
            std::make_shared<StandardConfigurator::MultiCommand>("a", std::vector<StandardConfigurator::CommandPtr>{}));
        StandardConfigurator::RuntimeUndo::Record(
            std::make_shared<StandardConfigurator::MultiCommand>("b", std::vector<StandardConfigurator::CommandPtr>{}));
        // Two steps recorded and one undone leave undoCount and redoCount at 1 each. The commands
        // are empty, so the undo does not alter the room.
        StandardConfigurator::RuntimeUndo::Undo();
    }
    // Result: the failure text, or "" on success.
    std::string Load(const std::string& sceneData) {
        // Stays in place if neither callback runs, so that silence is not mistaken for success,
        // which returns an empty string.
        std::string failure = "(no callback)";
        SceneLoader::OnLoadedScene(
            {sceneData},
            [&](const std::string& e) {
                failure = e;
            },
            [&](const SerializedScene&) {
                failure.clear();
            });
        world.Tick();
        return failure;
    }

    Dealer* dealer = nullptr;
    SkarvoProduct* existing = nullptr;
};

TEST_F(SceneLoaderTest, UnreadableOrEmptySceneLeavesTheRoomAndHistoryAsTheyWere) {
    // Nothing at all, JSON cut off in the middle, and valid JSON that is not an object.
    for (const std::string& text : {std::string(), std::string("{\"products\":[{\"productKey\":"), std::string("[]")}) {
        std::string failure = Load(text);
        EXPECT_FALSE(failure.empty());
        if (text.empty()) {
            EXPECT_EQ(failure, "No data found in scene");
        }
        ASSERT_EQ(Placed().size(), 1u);
        // Compares pointers: the same object must still stand there, not a rebuilt copy of it.
        EXPECT_EQ(Placed()[0], existing);
        EXPECT_EQ(StandardConfigurator::RuntimeUndo::undoCount(), 1u);
        EXPECT_EQ(StandardConfigurator::RuntimeUndo::redoCount(), 1u);
    }
}

TEST_F(SceneLoaderTest, ReadableSceneReplacesRoomClearsBothHistoriesAndSelectsSeries) {
    EXPECT_EQ(Load(Scene({Record("WALL_SHELF_70", -1, -1, -1, "", R"({"x":0.0,"y":0.5})")})), "");
    std::vector<SkarvoProduct*> placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->GetKey(), "WALL_SHELF_70");
    EXPECT_EQ(Product::all.size(), 1u);  // the old room is gone, not just hidden
    EXPECT_EQ(StandardConfigurator::RuntimeUndo::undoCount(), 0u);
    EXPECT_EQ(StandardConfigurator::RuntimeUndo::redoCount(), 0u);
    ASSERT_NE(Dealer::Data::Series::current(), nullptr);
    // The scene's only product is listed under series 2, but Scene() writes seriesID 1: a known ID
    // in the scene decides, without a search by product.
    EXPECT_EQ(Dealer::Data::Series::current()->serieID, 1);
}

TEST_F(SceneLoaderTest, SeriesChoiceWithoutASeriesId) {
    struct Case {
        std::string scene;
        int before;  // 0: none current
        int after;
        std::string warning;
        bool failedWarning;
    };
    const std::string shelf = Record("WALL_SHELF_70", -1, -1, -1, "", R"({"x":0.0,"y":0.5})");
    const std::string plant = Record("DECOR_PLANT", -1, -1, -1, "", R"({"x":0.0,"y":0.0})");
    // With seriesID 0 the products decide. The shelf leads from series 1 to series 2. The plant
    // belongs to no series, so the current one stays, and the failure warning appears only if
    // there is none. An empty scene falls back to series 1. The unknown ID 9 changes nothing.
    const std::vector<Case> cases = {
        {R"({"seriesID":0,"products":[)" + shelf + "]}", 1, 2, "Found SHELVING", false},
        {R"({"seriesID":0,"products":[)" + plant + "]}", 0, 0, "Attempting to find sceneID", true},
        {R"({"seriesID":0,"products":[)" + plant + "]}", 2, 2, "Attempting to find sceneID", false},
        {R"({"seriesID":0,"products":[]})", 2, 1, "no products exist in scene to search for", false},
        {R"({"seriesID":9,"products":[]})", 2, 2, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Dealer::Data::Series::SetCurrent(c.before ? dealer->GetSeriesByID(c.before) : nullptr);
        warnings.clear();
        infos.clear();
        EXPECT_EQ(Load(c.scene), "");
        const Dealer::Data::Series* current = Dealer::Data::Series::current();
        EXPECT_EQ(current ? current->serieID : 0, c.after);
        if (!c.warning.empty()) {
            EXPECT_TRUE(Warned(c.warning)) << ::testing::PrintToString(warnings);
        }
        EXPECT_EQ(Warned("Finding series failed."), c.failedWarning);
    }
    // The list is cleared on each pass, so after the loop it holds only the messages of the last
    // case, the one with ID 9.
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Series is null for seriesId: 9"), infos.end());
}

}  // namespace
