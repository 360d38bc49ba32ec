/*
 * Runs the resource registry first against small JSON files in a temporary folder, then against
 * the demo content. The fixture writes materials, products and lookup entries before a test opens
 * a World on that folder, because the registry is built from there by the first lookup or by
 * Initialize. Stub types give the tests full control over keys, so duplicates, empty keys and the
 * ignore key can be provoked one at a time. Log lines are checked too, so the point where a
 * LogCapture starts decides which messages count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataTestSupport.h"
#include <nlohmann/json.hpp>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SkarvoMaterial.h"
#include "catalogue/SkarvoProduct.h"
#include "data/scene/ResourceLookup.h"
#include "data/server/Dealer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/World.h"
#include "platform/system/Guid.h"

namespace {

// Stand-ins for the furniture layer's material (an asset) and product (a component).
class StubMaterial : public Asset, public IResource {
    SKARVO_TYPE(StubMaterial, Asset)

public:
    std::string id;
    std::string GetKey() const override { return id; }
    void Reflect(Reflector& r) override {
        Asset::Reflect(r);
        r.Field("id", id);
    }
};

// An empty key is reported as "ignore", while StubMaterial returns its empty id unchanged. That is
// why only the unnamed material causes the empty-key warning.
class StubProduct : public Component, public IResource {
    SKARVO_TYPE(StubProduct, Component)

public:
    std::string key;
    bool ignoreResource = false;
    std::string GetKey() const override { return ignoreResource || key.empty() ? "ignore" : key; }
    void Reflect(Reflector& r) override {
        Component::Reflect(r);
        r.Field("key", key);
        r.Field("ignoreResource", ignoreResource);
    }
};

// Both stub types are defined above g_registered, as namespace-scope initializers in one file run
// from top to bottom and that one names both types.
SKARVO_DEFINE_TYPE(StubMaterial)
SKARVO_DEFINE_TYPE(StubProduct)

// Registered products first: the order number, not the call order, decides.
const bool g_registered =
    ResourceLookup::RegisterResourceType<StubProduct>(1) && ResourceLookup::RegisterResourceType<StubMaterial>(0);

// The text is joined without escaping, so name and key must hold no quotes or backslashes. The
// flag is written as a bare true or false to be read as a boolean.
std::string Product(const std::string& name, const std::string& key, bool ignore = false) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "StubProduct", "key": ")" + key +
           R"(", "ignoreResource": )" + (ignore ? "true" : "false") + "}]}";
}

// The product's own key is "ignore", so it does not register itself. The ResourceLookup beside it
// points to it through the local id p and supplies the key, so a hit on ENTRY can come only from
// the entry.
std::string Entry(const std::string& name, const std::string& key) {
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "StubProduct", "id": "p", "key": "ignore"},
        {"type": "ResourceLookup", "reference": {"ref": "#p"}, "key": ")" + key + R"("}]})";
}

class ResourceLookupTest : public ::testing::Test {
protected:
    // A new Guid for each fixture keeps test runs from sharing files.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("skarvo-registry-" + Guid::NewGuid());

    void Write(const std::string& path, const std::string& text) {
        // An ofstream creates no folders, so the parents must exist first.
        std::filesystem::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a World reads it.
        std::ofstream(root / path) << text;
    }

    // Copied at construction, before SetUp replaces the static list. TearDown puts it back, so the
    // demo content test sees the usual folders.
    std::vector<std::string> folders = ResourceLookup::storeFolders;

    void SetUp() override {
        ResourceLookup::storeFolders = {""};
        Write("materials/oak.json", R"({"type": "StubMaterial", "id": "OAK"})");
        Write("materials/shared.json", R"({"type": "StubMaterial", "id": "SHARED"})");
        Write("materials/unnamed.json", R"({"type": "StubMaterial", "id": ""})");
        Write("products/a_wall.json", Product("Wall", "WALL_35"));
        // Same key as a_wall.json, so one of the two must lose; the test expects Wall, from the
        // file that sorts first, to keep WALL_35.
        Write("products/b_wall_copy.json", Product("WallCopy", "WALL_35"));
        Write("products/c_shared.json", Product("SharedProduct", "SHARED"));
        Write("products/d_hidden.json", Product("Hidden", "HIDDEN", true));
        Write("entries/a.json", Entry("EntryA", "ENTRY"));
        Write("entries/b.json", Entry("EntryB", "ENTRY"));
        Write("room.json", R"({"objects": [{"name": "Room"}]})");
    }
    void TearDown() override {
        ResourceLookup::storeFolders = folders;
        // Each World is local to a test body, so it is already gone when its files are deleted.
        std::filesystem::remove_all(root);
    }
};

TEST_F(ResourceLookupTest, BuildsEntriesThenMaterialsThenProductsFirstKeyWinning) {
    World world(root.string());
    // Puts a second holder of WALL_35 into the scene before the registry is built, so the test can
    // tell a template from a placed copy.
    GameObject* placed = world.Instantiate(world.assets().LoadTemplate("products/a_wall.json"));
    ASSERT_NE(placed, nullptr);
    LogCapture log;
    EXPECT_FALSE(ResourceLookup::Initialized());
    auto* oak = ResourceLookup::GetReference<StubMaterial>("OAK");  // the first lookup builds
    EXPECT_TRUE(ResourceLookup::Initialized());
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->path(), "materials/oak.json");

    // A repeated entry key is logged as information, not as a warning: EntryB finds ENTRY already
    // held by EntryA.
    EXPECT_EQ(log.Messages(Log::Level::Info), std::vector<std::string>{"Resources already contains key ENTRY"});
    // Each clash gives two warnings, the newcomer first and then the holder: WallCopy against
    // Wall, then SharedProduct against the material. With the unnamed material that makes five.
    // The material's warning comes first because order number 0 is visited before 1, and the
    // hidden product adds none.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Resource has empty key (unnamed (StubMaterial))",
                                  "Resource dublicate: key 'WALL_35' (WallCopy (StubProduct))",
                                  "Resource dublicate: key 'WALL_35' (Wall (StubProduct))",
                                  "Resource dublicate: key 'SHARED' (SharedProduct (StubProduct))",
                                  "Resource dublicate: key 'SHARED' (shared (StubMaterial))",
                              }));
    // Templates are registered, not the placed copy; the material visited first keeps SHARED.
    auto* wall = ResourceLookup::GetReference<StubProduct>("WALL_35");
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->gameObject()->inScene());
    EXPECT_EQ(wall->gameObject()->name, "Wall");
    EXPECT_NE(ResourceLookup::GetReference<StubMaterial>("SHARED"), nullptr);
    // The lookup yields the product the entry refers to, not the ResourceLookup component itself.
    auto* entry = ResourceLookup::GetReference<StubProduct>("ENTRY");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->gameObject()->name, "EntryA");
    // The requested type may also be the shared interface, not just the concrete class.
    EXPECT_NE(ResourceLookup::GetReference<IResource>("OAK"), nullptr);
}

TEST_F(ResourceLookupTest, MissingIgnoredAndMistypedKeys) {
    World world(root.string());
    // Built before the LogCapture starts, so the duplicate warnings of the build stay out of the
    // checks below.
    ResourceLookup::Initialize();
    LogCapture log;
    StubProduct* product = nullptr;
    EXPECT_FALSE(ResourceLookup::TryGetReference("HIDDEN", product));  // "ignore" never registers
    // A non-null marker that is never dereferenced; it shows that a failed lookup sets the output
    // to null instead of leaving it alone.
    StubMaterial* material = reinterpret_cast<StubMaterial*>(1);
    EXPECT_FALSE(ResourceLookup::TryGetReference("WALL_35", material));
    EXPECT_EQ(material, nullptr);
    // TryGetReference fails silently, whereas GetReference below logs a warning for the same
    // mismatch.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(ResourceLookup::GetReference<StubMaterial>("WALL_35"), nullptr);
    // Lookups compare case exactly; only the entry component turns its key into upper case.
    EXPECT_EQ(ResourceLookup::GetReference<StubProduct>("wall_35"), nullptr);
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Key 'WALL_35' found but mismatched type. Cached: StubProduct Requested: StubMaterial",
                                  "Key 'wall_35' does not exist in KeyReference cache",
                              }));
    // The result keeps one slot for each requested key, so a miss leaves null in its place and
    // later results do not move up.
    auto refs = ResourceLookup::GetReferences<StubMaterial>({"OAK", "NONE", "SHARED"});
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_NE(refs[0], nullptr);
    EXPECT_EQ(refs[1], nullptr);
    EXPECT_NE(refs[2], nullptr);
}

TEST_F(ResourceLookupTest, InitializeRebuildsAndEntriesNormalizeTheirKeys) {
    World world(root.string());
    ResourceLookup::Initialize();
    // No entry exists yet, so this miss is the baseline for the rebuild at the end.
    EXPECT_EQ(ResourceLookup::GetReference<StubProduct>("RUNTIME"), nullptr);
    GameObject* go = world.CreateGameObject("Runtime entry 1");
    auto* target = go->AddComponent<StubProduct>();
    target->key = "ignore";
    auto* entry = go->AddComponent<ResourceLookup>();
    // Reset derives the key from the object's name by dropping spaces and using upper case:
    // "Runtime entry 1" becomes RUNTIMEENTRY1.
    entry->Reset();
    EXPECT_EQ(entry->key, "RUNTIMEENTRY1");
    entry->SetKey("runtime");
    EXPECT_EQ(entry->key, "RUNTIME");
    entry->reference = target;
    ResourceLookup::Initialize();  // scene entries count too
    EXPECT_EQ(ResourceLookup::GetReference<StubProduct>("RUNTIME"), target);
}

// The demo content: every product the demo series list and every material
// code resolve through the registry, which the furniture layer now uses.
TEST(ResourceLookupDemoContent, SeriesProductsAndMaterialsResolve) {
    World world(std::string(SKARVO_SOURCE_DIR) + "/content");
    LogCapture log;
    ResourceLookup::Initialize();
    // An exact empty list, so a duplicate or empty key anywhere in the demo content fails here.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
    std::ifstream seriesFile(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/series.json");
    // With exceptions switched off, an unreadable file gives a discarded value here, and the error
    // appears at the first indexing below.
    nlohmann::json series = nlohmann::json::parse(seriesFile, nullptr, false);
    for (auto& s : series["series"])
        for (auto& c : s["categories"])
            for (auto& key : c["products"]) {
                SkarvoProduct* p = nullptr;
                EXPECT_TRUE(ResourceLookup::TryGetReference(key.get<std::string>(), p)) << key;
                // Compares pointers, so both routes must reach the same product object, not just
                // an equal key.
                EXPECT_EQ(CatalogueServices::FindProduct(key.get<std::string>()), p);
            }
    std::ifstream materialFile(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/materials.json");
    nlohmann::json materials = nlohmann::json::parse(materialFile, nullptr, false);
    for (auto& m : materials["materials"]) {
        std::string code = m["code"];
        EXPECT_NE(CatalogueServices::FindMaterial(code), nullptr) << code;
    }
}

TEST(CatalogueBindingsTest, DealerExclusionsAndCurrentSeriesReachTheFurnitureLayer) {
    World world;
    LogCapture log;
    EXPECT_FALSE(CatalogueServices::IsMaterialExcluded("MATERIAL_COPPER"));
    // Creating the asset is enough for the catalogue to find the dealer; no binding call is
    // needed.
    auto* dealer = world.assets().Create<Dealer>("dealer");
    dealer->data.MaterialExcludes().insert("MATERIAL_COPPER");
    EXPECT_TRUE(CatalogueServices::IsMaterialExcluded("MATERIAL_COPPER"));
    EXPECT_FALSE(CatalogueServices::IsMaterialExcluded("MATERIAL_OAK"));
    EXPECT_TRUE(CatalogueServices::CurrentCategories().empty());
    Dealer::Data::Series s;
    s.serieID = 1;
    s.categories.push_back({"CATEGORY_SHELVES", {{"SHELF_35", {"81"}}}});
    // Makes this local series the current one, so it has to stay alive while the categories are
    // read.
    s.Set();
    auto categories = CatalogueServices::CurrentCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].key, "CATEGORY_SHELVES");
    EXPECT_EQ(categories[0].products[0].key, "SHELF_35");
    // An unknown text key returns the fallback passed as the second argument.
    EXPECT_EQ(CatalogueServices::GetText("MISSING_KEY", "Antal"), "Antal");
}

}  // namespace
