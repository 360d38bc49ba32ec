/*
 * Follows a material from the offer to the mesh that shows it: which codes pass the price group
 * switches, how exclusions and extra materials alter that offer, how a name is chosen to fit a
 * label, and how a change spreads from a product to the parts mounted on it. The first tests work
 * on assets and bare objects. MaterialChangeTest mounts four parts on a module, authors their
 * materials and then ticks the world, because a product settles on its start material during the
 * tick. From there ChangeMaterial works from the material the module has at the time of the call,
 * so the calls within one test build on each other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CatalogueFixture.h"
#include "catalogue/MaterialSetter.h"
#include "catalogue/MultiMaterialSetter.h"
#include "catalogue/PriceGroup.h"
#include "catalogue/SetAOMap.h"
#include "catalogue/ProductMaterialInfo.h"
#include "catalogue/SwapMaterialCommand.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UILabel.h"

namespace catalogue_test {
namespace {

// Keeps the order of the list, so the comparisons below check the order of an offer as well as its
// contents. Entries must not be null.
std::vector<std::string> Codes(const std::vector<SkarvoMaterial*>& list) {
    std::vector<std::string> out;
    for (SkarvoMaterial* m : list) out.push_back(m->id);
    return out;
}

using MaterialTest = CatalogueFixture;

TEST_F(MaterialTest, PriceGroupOffersSwitchedOnMaterialsInTableOrder) {
    PriceGroup g;
    // A material is offered when both its own switch and that of its price group are on. The pairs
    // are set in the order 4, 1, 2, yet the result follows the table: 81, 16, 21.
    g.prisgr4 = g.copper = true;
    g.prisgr1 = g.snowWhite = true;
    g.prisgr2 = g.smokeyOak = true;
    EXPECT_EQ(Codes(g.GetMaterials()), (std::vector<std::string>{"81", "16", "21"}));
    EXPECT_TRUE(g.HasMaterial("16"));
    EXPECT_FALSE(g.HasMaterial("82"));  // its own switch is off

    g.black = true;  // without its group switch
    EXPECT_FALSE(g.HasMaterial("72"));
    EXPECT_EQ(Codes(g.GetMaterials()), (std::vector<std::string>{"81", "16", "21"}));
    // The black switch was already on, so the group switch alone brings in 72. It lands between 16
    // and 21, its place in the table, and not at the end.
    g.prisgr3 = true;
    EXPECT_EQ(Codes(g.GetMaterials()), (std::vector<std::string>{"81", "16", "72", "21"}));

    EXPECT_FALSE(g.HasMaterial(""));
    EXPECT_FALSE(g.HasMaterial("XX"));  // not one of the eighteen codes
    EXPECT_FALSE(PriceGroup().HasMaterials());
}

TEST_F(MaterialTest, EveryCodeOfTheTableHasItsMaterial) {
    PriceGroup all;
    all.SetAll(true);
    std::vector<SkarvoMaterial*> list = all.GetMaterials();
    EXPECT_EQ(Codes(list), (std::vector<std::string>{"81", "82", "15", "16", "41", "31", "75", "72", "80", "85", "86",
                                                     "94", "95", "97", "98", "99", "20", "21"}));
    // Matched by index with the codes above: 81 and 82 are in group 1, 15 to 75 in group 2, 72 to
    // 99 in group 3, 20 and 21 in group 4. The loop runs over the materials, so a code added to
    // the table needs an entry here too, or the read goes past the end.
    const int groups[] = {1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4};
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i]->id);
        EXPECT_EQ(list[i]->priceGroup, groups[i]);
        ASSERT_NE(list[i]->material.get(), nullptr);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(list[i]->NameKey().rfind("MATERIAL_", 0), 0u);
        EXPECT_FALSE(list[i]->GetNames().empty());
    }
}

TEST_F(MaterialTest, DealerExclusionsAndExtraMaterials) {
    SkarvoMaterial* custom = world.assets().Create<SkarvoMaterial>("Walnut");
    custom->id = "WN";
    custom->priceGroup = 2;
    // Exclusions are matched on this text key and not on the id: "MATERIAL_WALNUT" below is what
    // hides the material with id WN.
    custom->displayName = DVarString("MATERIAL_WALNUT", "Walnut");

    auto* info = world.CreateGameObject("Part")->AddComponent<ProductMaterialInfo>();
    info->priceGroup.prisgr4 = info->priceGroup.brass = info->priceGroup.copper = true;
    // Group 2 is off, so 16 can only come from this list. Extras follow the table's materials in
    // the order given here: 20, 21, then WN, 16.
    info->extraMaterials = {Ref<SkarvoMaterial>(custom), Ref<SkarvoMaterial>(Mat("16"))};
    EXPECT_EQ(Codes(info->GetMaterials()), (std::vector<std::string>{"20", "21", "WN", "16"}));
    EXPECT_TRUE(info->HasMaterial(custom));  // a code outside the table, as an extra material
    EXPECT_TRUE(info->HasMaterial(Mat("16")));
    EXPECT_FALSE(info->HasMaterial(Mat("81")));

    Exclude({"MATERIAL_COPPER", "MATERIAL_SMOKEY_OAK"});
    // The price group applies the exclusion itself, so asking it directly gives the same answer as
    // asking through the component.
    EXPECT_FALSE(info->priceGroup.HasMaterial("21"));
    EXPECT_FALSE(info->HasMaterial(Mat("21")));
    EXPECT_FALSE(info->HasMaterial(Mat("16")));
    // Excluded ones are offered neither from the table nor as extras.
    EXPECT_EQ(Codes(info->GetMaterials()), (std::vector<std::string>{"20", "WN"}));

    // All four candidates, 20, 21, WN and 16, are now excluded, which leaves nothing on offer
    // although the switches are still on.
    Exclude({"MATERIAL_BRASS", "MATERIAL_COPPER", "MATERIAL_WALNUT", "MATERIAL_SMOKEY_OAK"});
    EXPECT_FALSE(info->HasMaterials());
    EXPECT_TRUE(info->GetMaterials().empty());
}

TEST_F(MaterialTest, NamesComeFromTheTextTableWithTheFallbackBehind) {
    SkarvoMaterial* white = Mat("81");
    EXPECT_EQ(white->GetNames(), (std::vector<std::string>{"Snow white", "White"}));
    EXPECT_EQ(white->FullName(), "Snow white");
    EXPECT_EQ(white->GetKey(), "81");
    EXPECT_EQ(SkarvoMaterial::GetFromID("81"), white);

    CatalogueServices::textLookup = [](const std::string& key, const std::string& fallback) {
        if (key == "MATERIAL_SNOW_WHITE") return std::string("|Snehvid||Hvid|");
        if (key == "MATERIAL_EMPTY") return std::string("");
        return fallback;
    };
    // The text splits at the bars into five pieces, of which the three empty ones are dropped. The
    // names were already read once under the old lookup, so a result kept from that call would
    // fail here.
    EXPECT_EQ(white->GetNames(), (std::vector<std::string>{"Snehvid", "Hvid"}));

    SkarvoMaterial* nameless = world.assets().Create<SkarvoMaterial>();
    nameless->displayName = DVarString("MATERIAL_EMPTY", "Unnamed");
    // An empty text in the table gives no names, but FullName and GetFittingName still go back to
    // the fallback, so a label is not left blank.
    EXPECT_TRUE(nameless->GetNames().empty());
    EXPECT_EQ(nameless->FullName(), "Unnamed");
    auto* label = world.CreateGameObject("Label")->AddComponent<UILabel>();
    EXPECT_EQ(nameless->GetFittingName(label, 1000), "Unnamed");
}

TEST_F(MaterialTest, FittingNameIsTheFirstThatPrintsWithinTheWidth) {
    auto* label = world.CreateGameObject("Swatch label")->AddComponent<UILabel>();
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(16);
    // Measures in the same label that GetFittingName is given, so font and size agree. The text
    // has to be processed before the printed size is read, and each call overwrites the label's
    // text.
    auto width = [label](const std::string& text) {
        label->SetText(text);
        label->ProcessText();
        return label->printedSize().x;
    };
    SkarvoMaterial* oak = Mat("15");  // "White pigmented oak|White oak"
    const float full = width("White pigmented oak"), shortName = width("White oak");
    ASSERT_GT(full, shortName);

    // A limit equal to the printed width still counts as fitting.
    EXPECT_EQ(oak->GetFittingName(label, full), "White pigmented oak");
    // Halfway between the two widths the long name is too wide and the short one fits, whatever
    // the font measures.
    EXPECT_EQ(oak->GetFittingName(label, (full + shortName) / 2), "White oak");
    EXPECT_EQ(label->text(), "White oak");  // the label keeps the last text tried
    EXPECT_TRUE(warnings.empty());

    // The format takes room too, but the name alone is returned.
    const float formatted = width("[White oak]");
    EXPECT_EQ(oak->GetFittingName(label, formatted, "[{0}]"), "White oak");
    EXPECT_EQ(label->text(), "[White oak]");

    EXPECT_EQ(oak->GetFittingName(label, shortName / 2), "White oak");  // none fits: the last one
    // One warning for the whole call, not one for each name that was too wide.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Didn't fit in label: White pigmented oak / 2");
}

// Meshes outside the products (room details) get materials the same way.
TEST_F(MaterialTest, MaterialSettersKeepTheMeshesOwnOcclusion) {
    auto ao = [this](const char* name) { return world.assets().Create<Texture2D>(name); };
    Texture2D* aoA = ao("ao A");
    Texture2D* aoB = ao("ao B");
    GameObject* room = world.CreateGameObject("Room detail");
    room->SetActive(false);  // authored fields first, then it wakes
    std::vector<MaterialSetter*> setters;
    for (Texture2D* map : {aoA, aoB, static_cast<Texture2D*>(nullptr)}) {
        GameObject* part = world.CreateGameObject("Part", room->transform());
        part->AddComponent<MeshRenderer>();
        // The third part gets no SetAOMap, to show what happens to a mesh without a map of its
        // own.
        if (map) part->AddComponent<SetAOMap>()->ambientOcclusionMap = map;
        setters.push_back(part->AddComponent<MaterialSetter>());
    }
    room->SetActive(true);
    for (MaterialSetter* s : setters) s->Reset();
    EXPECT_EQ(setters[0]->renderer->material()->GetTexture("_OcclusionMap"), aoA);  // set when created
    auto* multi = room->AddComponent<MultiMaterialSetter>();
    multi->Reset();
    // After Reset the setter on the room holds the setters of its three child parts.
    ASSERT_EQ(multi->materialSetters.size(), 3u);

    Material* oak = Mat("16")->material.get();
    multi->SetMaterials(oak);
    for (MaterialSetter* s : setters) EXPECT_EQ(s->renderer->material()->mainTexture.get(), oak->mainTexture.get());
    // The new material brings an occlusion texture too, so a mesh's own map has to win over it.
    // The third part has none and shows the material's.
    EXPECT_EQ(setters[0]->renderer->material()->GetTexture("_OcclusionMap"), aoA);
    EXPECT_EQ(setters[1]->renderer->material()->GetTexture("_OcclusionMap"), aoB);
    EXPECT_EQ(setters[2]->renderer->material()->GetTexture("_OcclusionMap"), oak->GetTexture("_OcclusionMap"));
}

// A floor module in snow white with two shelves, one of them black, a
// plinth locked to its material, and a leg in snow white.
class MaterialChangeTest : public CatalogueFixture {
protected:
    // The order matters: the room before anything is hung in it, the module before the parts on
    // its points, and each authored material before the tick that checks it against what the part
    // offers.
    void SetUp() override {
        AddRoom();
        module = OnWall("FLOOR_MODULE_70", {0, -1.3f});
        shelf = On(module, 1, "SHELF_70");
        blackShelf = On(module, 2, "SHELF_70");
        blackShelf->hMaterial = Mat("72");
        plinth = On(module, 50, "PLINTH_70");
        plinth->hMaterial = Mat("72");
        leg = On(module, 40, "LEG");
        leg->hMaterial = Mat("81");
        world.Tick();
    }

    SkarvoProduct* module = nullptr;
    SkarvoProduct* shelf = nullptr;
    SkarvoProduct* blackShelf = nullptr;
    SkarvoProduct* plinth = nullptr;
    SkarvoProduct* leg = nullptr;
};

TEST_F(MaterialChangeTest, StartsWithTheAuthoredMaterialWhenAvailableElseTheFirst) {
    EXPECT_EQ(Code(module), "81");
    EXPECT_EQ(Code(shelf), "81");
    EXPECT_EQ(Code(blackShelf), "72");
    EXPECT_EQ(Code(leg), "81");

    SkarvoProduct* brassShelf = Spawn("SHELF_35");
    brassShelf->hMaterial = Mat("20");  // not a shelf material
    SkarvoProduct* glass = Spawn("GLASS_SHELF_35");
    world.Tick();
    EXPECT_EQ(Code(brassShelf), "81");
    Exclude({"MATERIAL_SNOW_WHITE"});
    SkarvoProduct* excluded = Spawn("SHELF_35");
    world.Tick();
    // A shelf offers 81 first and 82 next. With snow white excluded before the spawn, 82 is the
    // first one left.
    EXPECT_EQ(Code(excluded), "82");

    EXPECT_EQ(Code(glass), "none");  // no material components at all
    EXPECT_TRUE(glass->GetAvailableMaterials().empty());
    EXPECT_FALSE(glass->IsMaterialAvailable(Mat("81")));
    EXPECT_EQ(glass->GetHMaterial(), nullptr);
    EXPECT_TRUE(Warned("No hMaterial was found on GLASS_SHELF_35. Set in editor"));
}

TEST_F(MaterialChangeTest, ChangeReachesPartsOfTheOldMaterialAndLockedPartsWhereAvailable) {
    // A part below follows if it has the module's old material or is locked to it, and in both
    // cases only if it offers the new one. The old material here is 81: the shelf matches and
    // follows, the leg matches but cannot.
    module->ChangeMaterial(Mat("16"), true);
    EXPECT_EQ(Code(module), "16");
    EXPECT_EQ(Code(shelf), "16");       // was snow white like the module
    EXPECT_EQ(Code(blackShelf), "72");  // another material, not locked
    EXPECT_EQ(Code(plinth), "16");      // locked to its parent's material
    EXPECT_EQ(Code(leg), "81");         // snow white, but legs have no smoked oak

    // The old material is now 16, so this step compares the parts with 16 and no longer with 81.
    module->ChangeMaterial(Mat("82"), true);
    EXPECT_EQ(Code(shelf), "82");
    EXPECT_EQ(Code(plinth), "82");
    EXPECT_EQ(Code(leg), "81");  // no longer the module's material
    EXPECT_EQ(Code(blackShelf), "72");

    module->ChangeMaterial(Mat("81"), false);  // not recursive: the module alone
    EXPECT_EQ(Code(module), "81");
    EXPECT_EQ(Code(shelf), "82");
}

TEST_F(MaterialChangeTest, EveryMeshGetsItsOwnCopyAndKeepsItsOcclusionMap) {
    // A second module in the same material, to catch a change that is written into a shared
    // material.
    SkarvoProduct* other = OnWall("FLOOR_MODULE_70", {1, -1.3f});
    world.Tick();
    module->ChangeMaterial(Mat("16"), true);

    const std::vector<ProductMaterialInfo*>& parts = module->materialInfo();
    ASSERT_EQ(parts.size(), 5u);  // sides, top and bottom of the carcass, then the back
    Material* oak = Mat("16")->material.get();
    for (ProductMaterialInfo* part : parts) {
        SCOPED_TRACE(part->gameObject()->name);
        ASSERT_NE(part->ambientOcclusionMap.get(), nullptr);
        Material* own = part->renderer()->material();
        // The occlusion map is written into the mesh's material. If that were the asset itself,
        // one part's map would show on every mesh using it.
        EXPECT_NE(own, oak);
        EXPECT_EQ(own->mainTexture.get(), oak->mainTexture.get());
        EXPECT_EQ(own->GetTexture("_OcclusionMap"), part->ambientOcclusionMap.get());
    }
    // Parts 0 and 3 belong to the carcass and share one map, while the back, part 4, has another.
    EXPECT_EQ(parts[0]->ambientOcclusionMap.get(), parts[3]->ambientOcclusionMap.get());
    EXPECT_NE(parts[0]->ambientOcclusionMap.get(), parts[4]->ambientOcclusionMap.get());
    // The other module kept its own look.
    Material* untouched = other->materialInfo()[0]->renderer()->material();
    // Snow white has a colour and no texture, so a texture here would mean that the oak had leaked
    // over.
    EXPECT_EQ(untouched->mainTexture.get(), nullptr);
    EXPECT_EQ(untouched->color, Mat("81")->material->color);
}

TEST_F(MaterialChangeTest, UndoableMaterialChoice) {
    // Read before the change, because the command needs the old material to go back to.
    SkarvoMaterial* from = module->hMaterial.get();
    RuntimeUndo::Record(std::make_shared<SwapMaterialCommand>(module, from, Mat("86")));
    module->ChangeMaterial(Mat("86"), true);
    ASSERT_EQ(Code(shelf), "86");

    RuntimeUndo::Undo();
    // The command names only the module, yet the shelf and the plinth come back with it. The black
    // shelf matched neither material and stays out of both directions.
    EXPECT_EQ(Code(module), "81");
    EXPECT_EQ(Code(shelf), "81");
    EXPECT_EQ(Code(plinth), "81");
    EXPECT_EQ(Code(blackShelf), "72");
    RuntimeUndo::Redo();
    EXPECT_EQ(Code(module), "86");
    EXPECT_EQ(Code(shelf), "86");
    EXPECT_EQ(Code(plinth), "86");
}

TEST_F(MaterialChangeTest, DoorsOnTheirOwnHalvesKeepTheirOwnMaterial) {
    SkarvoProduct* left = On(module, 11, "DOOR_35");
    SkarvoProduct* right = On(module, 12, "DOOR_35");
    SkarvoProduct* drawer = On(module, 20, "DRAWER_70");
    world.Tick();
    // Everything here is in 81 and the change is recursive, so equal material alone would carry it
    // to the neighbours.
    left->ChangeMaterial(Mat("94"), true);
    EXPECT_EQ(Code(left), "94");
    EXPECT_EQ(Code(right), "81");   // each door claims its own half of the front: no proxy in common
    EXPECT_EQ(Code(drawer), "81");
    EXPECT_EQ(Code(module), "81");
}

// The fixed shelf a tall module creates on its locked point starts in the
// module's material, also when that is not the first on offer.
TEST_F(MaterialChangeTest, LockedStartShelfStartsInItsModulesMaterial) {
    SkarvoProduct* tall = Spawn("FLOOR_MODULE_35_TALL");
    tall->hMaterial = Mat("16");
    world.Tick();
    // The shelf does not exist until the module makes it, so a second tick gives it time for its
    // own start.
    world.Tick();
    SkarvoProduct* fixed = nullptr;
    for (SnapPoint* p : tall->snapPoints())
        if (p->startProductLocked && p->occupier()) fixed = dynamic_cast<SkarvoProduct*>(p->occupier()->product());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(Code(tall), "16");
    EXPECT_EQ(Code(fixed), "16");
}

}  // namespace
}  // namespace catalogue_test
