/*
 * Exercises the text table from the signed request that fetches it, through typed lookups with
 * fallbacks, to the components that write its values into labels, colors, active flags and
 * textures. Most tests share a fixture whose fake service serves the JSON held in one string. A
 * test sets that string, downloads, and then reads through the static DVar lookups or the bound
 * components. Warnings are mostly compared as whole ordered lists, so an extra or reordered log
 * line fails a test even when the values are right. The last three tests build their own world to
 * cover picture fitting, a missing container and a table loaded from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataTestSupport.h"
#include "data/server/Extensions.h"
#include "data/server/JsonRecordReader.h"
#include "data/text/DVar.h"
#include "data/text/DVarColor.h"
#include "data/text/DVarContainer.h"
#include "data/text/DVarLabel.h"
#include "data/text/DVarSetActive.h"
#include "catalogue/DVarString.h"
#include "data/text/DVarTexture.h"
#include "data/text/DVarTextureExtensions.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Guid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITexture.h"
#include "platform/ui/UIWidget.h"

using namespace Ombrix::ServerUtilities;

namespace {

// Takes the entries already joined by commas. An empty argument still gives valid JSON with an
// empty list, but a trailing comma would not.
std::string Table(const std::string& variables) {
    return R"({"success": true, "status": "OK", "variables": [)" + variables + "]}";
}

// The stray spaces, the empty values, the repeated key and the mixed color forms are each tied to
// an expectation in LookupsParseWithFallbacks, so tidying a row changes results. Several other
// tests reuse FLAG, HALF_RED and LOADING_PRODUCTS.
const char* const kTable = R"(
    {"key": "LOADING_PRODUCTS", "value": "Indlæser produkter", "type": 0, "internalID": ""},
    {"key": "TWICE", "value": "first", "type": 0, "internalID": ""},
    {"key": "TWICE", "value": "second", "type": 0, "internalID": ""},
    {"key": "SHOWN_KEY", "value": "by internal id", "type": 0, "internalID": "INTERNAL_KEY"},
    {"key": "EMPTY", "value": "", "type": 0, "internalID": ""},
    {"key": "FLAG", "value": " TRUE ", "type": 1, "internalID": ""},
    {"key": "ONE", "value": "1", "type": 1, "internalID": ""},
    {"key": "COUNT", "value": " -42 ", "type": 2, "internalID": ""},
    {"key": "RATIO", "value": "0.75", "type": 3, "internalID": ""},
    {"key": "HALF_RED", "value": "#FF000080", "type": 4, "internalID": ""},
    {"key": "SHORT", "value": "#0F0", "type": 4, "internalID": ""},
    {"key": "NAMED", "value": "blue", "type": 4, "internalID": ""},
    {"key": "NO_COLOR", "value": "", "type": 4, "internalID": ""})";

class DVarTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The container's initializer calls
    // world.assets(), so the world has to be declared before it.
    World world;
    FakeService service;
    LogCapture log;
    DVarContainer* container = world.assets().Create<DVarContainer>("texts");
    std::string answer = Table(kTable);

    void SetUp() override {
        // The handler reads the answer when a request arrives, not when it is registered.
        // Assigning a new table between two downloads is therefore enough to change what the
        // second one delivers.
        service.On("/app/getTexts.aspx", [this](const HttpRequest&) { return HttpResponse::Ok(answer); });
    }

    bool Download() {
        // 0 means still waiting, 1 success and 2 failure. The world has to be ticked for the
        // request to report, so callers can use the new table as soon as this returns true.
        int state = 0;
        container->Download([&](const std::string&) { state = 2; }, [&] { state = 1; });
        TickUntil(world, [&] { return state != 0; });
        return state == 1;
    }
};

TEST_F(DVarTest, LookupsParseWithFallbacks) {
    ASSERT_TRUE(Download());
    EXPECT_EQ(DVar::GetString("LOADING_PRODUCTS", "x"), "Indlæser produkter");
    // Authored pairs live below this layer and reach the table through its binding.
    EXPECT_EQ(DVarString("LOADING_PRODUCTS", "x").Value(), "Indlæser produkter");
    // The index is built by the first lookup of a new table.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"DVar: key TWICE is listed twice; the first entry is used"});
    // Drops the duplicate warning so that the check for an empty log further down covers only the
    // successful lookups.
    log.Clear();
    EXPECT_EQ(DVar::GetString("TWICE", "x"), "first");
    EXPECT_EQ(DVar::GetString("INTERNAL_KEY", "x"), "by internal id");
    // An entry with an empty value counts as found, so the fallback is not used. The same key read
    // as a float does fall back, because empty text is no number.
    EXPECT_EQ(DVar::GetString("EMPTY", "fallback"), "");
    // The stored text is " TRUE " with spaces and capitals, so parsing has to trim it and ignore
    // case.
    EXPECT_TRUE(DVar::GetBool("FLAG", false));
    EXPECT_EQ(DVar::GetInt("COUNT", 0), -42);
    EXPECT_FLOAT_EQ(DVar::GetFloat("RATIO", 0), 0.75f);
    Color half = DVar::GetColor("HALF_RED", Color::black());
    EXPECT_FLOAT_EQ(half.r, 1);
    EXPECT_FLOAT_EQ(half.g, 0);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance instead of an exact 0.5.
    EXPECT_NEAR(half.a, 0.5f, 0.01f);
    // Each digit of the short form is doubled, so #0F0 reads as #00FF00, and a missing alpha means
    // opaque.
    EXPECT_EQ(DVar::GetColor("SHORT", Color::black()), Color(0, 1, 0, 1));
    EXPECT_EQ(DVar::GetColor("NAMED", Color::black()), Color(0, 0, 1, 1));
    EXPECT_EQ(DVar::GetVarType("HALF_RED"), DVar::Type::Color);
    EXPECT_EQ(DVar::GetVariable("COUNT")->ToString(), "DVar(COUNT, Int)");
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(DVar::GetString("SHOWN_KEY", "fb"), "fb");  // replaced by its internal id
    EXPECT_EQ(DVar::GetString("loading_products", "fb"), "fb");
    EXPECT_EQ(DVar::GetVarType("MISSING"), DVar::Type::Invalid);
    // Only words count as bools here: the entry is found, but "1" does not parse, so the result is
    // the fallback and the warning quotes the value.
    EXPECT_FALSE(DVar::GetBool("ONE", false));
    EXPECT_EQ(DVar::GetInt("LOADING_PRODUCTS", 5), 5);
    // The entry is declared as an int, yet it reads as a float. The lookup parses the text and
    // does not insist on the declared type, so no warning for COUNT appears in the list below.
    EXPECT_FLOAT_EQ(DVar::GetFloat("COUNT", 2), -42);
    EXPECT_FLOAT_EQ(DVar::GetFloat("EMPTY", 2), 2);
    EXPECT_EQ(DVar::GetColor("NO_COLOR", Color::black()), Color::black());
    // One warning per failed lookup, in call order. The message spelling differs between the bool
    // and int forms and the float and color forms, and it is compared literally.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "DVar: No value found for key: SHOWN_KEY",
                                  "DVar: No value found for key: loading_products",
                                  "DVar: No value found for key: MISSING",
                                  "DVARIABLE: Key found (ONE) but could not be parsed as bool (1)",
                                  "DVARIABLE: Key found (LOADING_PRODUCTS) but could not be parsed as int "
                                  "(Indlæser produkter)",
                                  "DVARIABLE : Key found(EMPTY) but could not be parsed as float ()",
                                  "DVARIABLE : Key found(NO_COLOR) but could not be parsed as color ()",
                              }));
}

TEST_F(DVarTest, VariableSettersWriteTextForms) {
    DVarData::Variable v("K", "");
    v.SetBoolValue(true);
    // The written form is capitalized. Bool parsing ignores case, so it can be read back.
    EXPECT_EQ(v.value, "True");
    v.SetIntValue(-7);
    EXPECT_EQ(v.IntValue(), -7);
    v.SetFloatValue(2.5f);
    EXPECT_EQ(v.value, "2.5");
    v.SetColorValue(Color(1, 0, 0, 0.5f));
    // Alpha 0.5 gives 127.5 of 255, which is written rounded up as 128, or 80 in hex.
    EXPECT_EQ(v.value, "#FF000080");
    Color c;
    EXPECT_TRUE(v.TryGetColorValue(c));
    v.value = "nope";
    int32_t i = 5;
    EXPECT_FALSE(v.TryGetIntValue(i));
    // A failed parse overwrites the output: 5 becomes 0 here, and a color becomes white below. A
    // caller can't preload its fallback into the variable and has to check the returned bool.
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(v.TryGetColorValue(c));
    EXPECT_EQ(c, Color::white());
}

TEST_F(DVarTest, ContainerSignsItsRequestPerHashMethod) {
    // An authored address means authored salt and method; the authored fields come first.
    container->runtimeDataURL = "http://127.0.0.1:8470/app/getTexts.aspx";
    container->salt = "own-salt";
    container->languageID = 2;
    container->form.AddField("site", "configurator");
    using HM = DVarContainer::HashMethod;
    // Each method is paired with the helper that must give the same token. The last flag of
    // SHA256Hash selects Base64 text instead of hex.
    const std::pair<HM, std::function<std::string(const std::string&)>> methods[] = {
        {HM::MD5, [](const std::string& t) { return Extensions::MD5Hash(t); }},
        {HM::Sha256, [](const std::string& t) { return Extensions::SHA256Hash(t, false); }},
        {HM::Sha256Base64, [](const std::string& t) { return Extensions::SHA256Hash(t, true); }},
    };
    // Index of the request under test. Each download sends exactly one request, so it moves on
    // once per round.
    size_t n = 0;
    for (auto& [method, hash] : methods) {
        container->hashMethod = method;
        ASSERT_TRUE(Download());
        EXPECT_EQ(service.FieldNames(n), (std::vector<std::string>{"site", "tokenID", "languageID", "token"}));
        std::string tokenID = service.Field(n, "tokenID");
        EXPECT_EQ(tokenID.size(), 8u);  // HH:mm:ss
        EXPECT_EQ(service.Field(n, "languageID"), "2");
        // The expected token is computed from the time text the request itself carried, so the
        // test doesn't depend on the clock. The salt is appended after the time, and swapping the
        // two would give another hash.
        EXPECT_EQ(service.Field(n, "token"), hash(tokenID + "own-salt"));
        ++n;
    }
    // Without an authored address the build's settings apply (the service's demo text salt, Base64).
    container->runtimeDataURL.clear();
    container->salt.clear();
    // n is 3 by now, the index of this fourth request. The language and the form fields are still
    // set; only the address and salt were cleared.
    ASSERT_TRUE(Download());
    EXPECT_EQ(service.received().back().url, "http://127.0.0.1:8470/app/getTexts.aspx");
    EXPECT_EQ(service.Field(n, "token"), Extensions::SHA256Hash(service.Field(n, "tokenID") + "skarvo-text-salt-v01", true));
}

TEST_F(DVarTest, BindersApplyAtStartAndAgainWhenATableArrives) {
    GameObject* go = world.CreateGameObject("Title");
    auto* label = go->AddComponent<UILabel>();
    label->SetText("Authored");
    auto* binder = go->AddComponent<DVarLabel>();
    binder->key = "LOADING_PRODUCTS";
    // Reset picks up the label on the same object, so the UILabel has to be added before this
    // call.
    binder->Reset();
    EXPECT_EQ(binder->label.get(), label);
    int changed = 0;
    binder->onTextChanged.AddListener([&] { ++changed; });

    GameObject* missing = world.CreateGameObject("Other");
    auto* label2 = missing->AddComponent<UILabel>();
    label2->SetText("Kept");
    auto* binder2 = missing->AddComponent<DVarLabel>();
    binder2->key = "NOT_IN_TABLE";
    binder2->Reset();
    int changed2 = 0;
    binder2->onTextChanged.AddListener([&] { ++changed2; });

    GameObject* toggled = world.CreateGameObject("Toggled");
    auto* active = world.CreateGameObject("Binder")->AddComponent<DVarSetActive>();
    active->key = "FLAG";
    active->target = toggled;
    // Switched off by hand, so that finding it active after the download proves the binder did it.
    toggled->SetActive(false);

    world.Tick();  // starts: the authored (empty) table
    EXPECT_EQ(label->text(), "Authored");
    // The event is raised at start even though the key is missing from the empty table and the
    // text stays as authored. It reports that the binder applied, not that the text differs.
    EXPECT_EQ(changed, 1);

    ASSERT_TRUE(Download());
    EXPECT_EQ(label->text(), "Indlæser produkter");
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(label2->text(), "Kept");  // the fallback is the current text
    // One call at start and one for the new table, although the text was "Kept" throughout.
    EXPECT_EQ(changed2, 2);
    EXPECT_TRUE(toggled->activeSelf());

    // A disabled binder still follows new tables; a destroyed one does not.
    binder->SetEnabled(false);
    // FLAG turns false in this table, which shows the active binder also follows a change back,
    // not just the first switch to true.
    answer = Table(R"({"key": "LOADING_PRODUCTS", "value": "Loading products", "type": 0, "internalID": ""},
                      {"key": "FLAG", "value": "false", "type": 1, "internalID": ""})");
    ASSERT_TRUE(Download());
    EXPECT_EQ(label->text(), "Loading products");
    EXPECT_FALSE(toggled->activeSelf());
    world.Destroy(binder);
    // A tick passes between the destroy and the next table, so a table that arrives in the same
    // frame as the destroy is not covered here.
    world.Tick();
    answer = Table(R"({"key": "LOADING_PRODUCTS", "value": "Third", "type": 0, "internalID": ""})");
    ASSERT_TRUE(Download());
    EXPECT_EQ(label->text(), "Loading products");
}

TEST_F(DVarTest, BindersVerifyKeyTargetAndTable) {
    auto* noKey = world.CreateGameObject("NoKey")->AddComponent<DVarLabel>();
    auto* noTarget = world.CreateGameObject("NoTarget")->AddComponent<DVarColor>();
    noTarget->key = "HALF_RED";
    auto* noActiveTarget = world.CreateGameObject("NoActive")->AddComponent<DVarSetActive>();
    noActiveTarget->key = "FLAG";
    log.Clear();
    // This binder lacks both a key and a label, yet only the key is reported: Verify stops at the
    // first problem it finds.
    EXPECT_FALSE(noKey->Verify());
    EXPECT_FALSE(noTarget->Verify());
    EXPECT_FALSE(noActiveTarget->Verify());
    // Leaves the container in place but without a table. The next binder has its key and its
    // widget, so the missing table is the one thing left for Verify to report.
    container->Clear();
    auto* widget = world.CreateGameObject("Tinted")->AddComponent<UIWidget>();
    auto* tint = widget->gameObject()->AddComponent<DVarColor>();
    tint->key = "HALF_RED";
    tint->Reset();
    EXPECT_FALSE(tint->Verify());
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"No key set on NoKey", "No color target found on NoTarget",
                                                        "No Target found on NoActive", "DVar.container.data is null"}));
    ASSERT_TRUE(Download());
    EXPECT_TRUE(tint->Verify());
    tint->UpdateColor();
    EXPECT_FLOAT_EQ(widget->color.r, 1);
    EXPECT_NEAR(widget->color.a, 0.5f, 0.01f);
}

TEST_F(DVarTest, TextureBinderFetchesANewAddressOnceAndFitsIt) {
    std::string pictureAddress = "http://127.0.0.1:8470/pictures/banner.png";
    service.On("/pictures/banner.png", [](const HttpRequest&) { return HttpResponse::Ok(MakePng(200, 100)); });
    // The raw string is closed and reopened around the address, which places it between the JSON
    // quotes.
    answer = Table(R"({"key": "BANNER", "value": ")" + pictureAddress + R"(", "type": 5, "internalID": ""})");
    GameObject* go = world.CreateGameObject("Banner");
    auto* anchor = world.CreateGameObject("Frame")->AddComponent<UIWidget>();
    anchor->SetDimensions(100, 100);
    auto* texture = go->AddComponent<UITexture>();
    auto* binder = go->AddComponent<DVarTexture>();
    binder->key = "BANNER";
    binder->Reset();
    binder->anchor = anchor;
    binder->scaleMode = DVarTexture::ScaleMode::Limit;
    int changed = 0;
    binder->onTextureChanged.AddListener([&] { ++changed; });
    // Runs the binder's start against the empty table. The final count of 1 shows that this raises
    // no texture event.
    world.Tick();
    ASSERT_TRUE(Download());
    // The table arriving only begins the picture request, so the test has to go on ticking after
    // Download returns.
    TickUntil(world, [&] { return changed == 1; });
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(binder->shownImageUrl(), pictureAddress);
    EXPECT_EQ(texture->textureWidth(), 200);
    // The picture is 200 by 100 and the frame 100 by 100. Limit takes the smaller ratio, 100 / 200
    // = 0.5, which gives 100 by 50, while the texture itself keeps its 200 pixels.
    EXPECT_EQ(texture->width(), 100);
    EXPECT_EQ(texture->height(), 50);
    auto pictureGets = [&] {
        size_t n = 0;
        for (auto& r : service.received()) n += r.url == pictureAddress;
        return n;
    };
    EXPECT_EQ(pictureGets(), 1u);
    ASSERT_TRUE(Download());  // same address: not fetched again
    // Gives a repeated fetch a few frames to show up before the counts are checked again.
    TickFrames(world, 5);
    EXPECT_EQ(pictureGets(), 1u);
    EXPECT_EQ(changed, 1);
}

TEST(DVarTextureFit, FillLimitAndOtherModes) {
    World world;
    struct Case {
        DVarTexture::ScaleMode mode;
        int width, height;
        UIWidget::AspectRatioSource source;
    };
    using M = DVarTexture::ScaleMode;
    using S = UIWidget::AspectRatioSource;
    // For a 200 by 100 picture in a 100 by 100 frame, Limit fixes the width at 100 and the height
    // follows as 50. Fill fixes the height at 100 and the width follows as 200, past the frame.
    // The remaining modes leave the size alone.
    const Case cases[] = {
        {M::Limit, 100, 50, S::BasedOnWidth},
        {M::Fill, 200, 100, S::BasedOnHeight},
        {M::None, 30, 40, S::Free},
        {M::FitWidth_Unsupported, 30, 40, S::Free},
        {M::OriginalSize_Unsupported, 30, 40, S::Free},
    };
    auto* anchor = world.CreateGameObject("Frame")->AddComponent<UIWidget>();
    anchor->SetDimensions(100, 100);
    for (const Case& c : cases) {
        auto* target = world.CreateGameObject("Picture")->AddComponent<UITexture>();
        // A size that neither Limit nor Fill would produce, so an untouched target is easy to tell
        // apart.
        target->SetDimensions(30, 40);
        target->SetPixels(200, 100, 4, std::vector<uint8_t>(200 * 100 * 4, 255));
        // Anchored first, because ScaleToFit must release the anchor in every mode, including
        // those that don't resize.
        target->SetAnchor(anchor->transform());
        DVarTextureExtensions::ScaleToFit(target, anchor, c.mode);
        EXPECT_FALSE(target->isAnchored());
        EXPECT_EQ(target->width(), c.width);
        EXPECT_EQ(target->height(), c.height);
        EXPECT_EQ(target->keepAspectRatio, c.source);
    }
}

TEST(DVarWithoutContainer, LookupsReportAndFallBack) {
    World world;
    LogCapture log;
    EXPECT_EQ(DVar::GetString("ANY", "fallback"), "fallback");
    EXPECT_EQ(DVarString("ANY", "Antal").Value(), "Antal");
    // One warning from the direct lookup and one from the authored pair, whose lookup goes through
    // the same path.
    EXPECT_EQ(log.Warnings().size(), 2u);
}

TEST(DVarAuthoredTable, LoadsFromContentAndServesBeforeTheFirstDownload) {
    namespace fs = std::filesystem;
    // The random part of the name keeps runs that happen at the same time out of each other's
    // folder.
    fs::path root = fs::temp_directory_path() / ("skarvo-texts-" + Guid::NewGuid());
    fs::create_directories(root);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the world reads it.
    std::ofstream(root / "texts.json") << R"({"type": "DVarContainer", "languageID": 2, "hashMethod": 2,
        "form": {"fields": [{"key": "site", "value": "app", "bytes": "", "binary": false}]},
        "data": {"variables": [{"key": "RAW", "value": "authored", "type": 0, "internalID": "POPUP_OK"}]}})";
    {
        // The inner scope ends the world before its content folder is deleted.
        World world(root.string());
        LogCapture log;
        auto* c = world.assets().LoadAs<DVarContainer>("texts.json");
        ASSERT_NE(c, nullptr);
        // Loading the asset is enough to make it the container that the static lookups use.
        EXPECT_EQ(DVar::container(), c);
        EXPECT_EQ(c->languageID, 2);
        EXPECT_EQ(c->form.GetValue("site"), "app");
        // The entry's own key is RAW, but it is found under its internal id, just as in a
        // downloaded table.
        EXPECT_EQ(DVar::GetString("POPUP_OK", "Ok"), "authored");
    }
    fs::remove_all(root);
}

}  // namespace
