/*
 * Runs the start-up data downloads in a bare world against a service process started for each
 * test, and compares what arrives with the catalogue files in the source tree. The fixture links
 * the data objects to one another and to a downloader on an inactive object, so a test can still
 * set a country, dealer or salt before RunDownloads switches that object on. The downloader's two
 * events fill `succeeded` and `errors`, which end the wait in Pump while it runs frames for the
 * HTTP answers to come in.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "DataTestSupport.h"
#include "ServiceSession.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Countries.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "data/server/ImageDownloader.h"
#include "data/server/Languages.h"
#include "data/server/Pricelist.h"
#include "data/server/ServerDataDownloader.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "data/text/DVarLabel.h"
#include "platform/render/UIImage.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"
#include "platform/ui/UILabel.h"

using namespace Ombrix::ServerUtilities;

namespace {

// Parsing has exceptions switched off, so a missing or malformed file gives a discarded value, and
// the first lookup by key in it throws instead.
nlohmann::json Catalogue(const std::string& file) {
    std::ifstream in(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/" + file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The start-up downloads against the real service over HTTP: countries
// first (they set the language and dealer address), then the dealer with
// its pictures, the price list and the display texts.
class StartupDownloadTest : public ::testing::Test {
protected:
    // Declared before the world and so destroyed after it: the service outlives the objects that
    // download from it.
    ServiceSession service;
    World world;
    LogCapture log;
    // These stay null when SetUp skips or fails, but GoogleTest does not run the test body then.
    Pricelist* pricelist = nullptr;
    Dealer* dealer = nullptr;
    Countries* countries = nullptr;
    DVarContainer* texts = nullptr;
    ServerDataDownloader* downloader = nullptr;
    std::vector<std::string> errors;
    bool succeeded = false;

    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        pricelist = world.assets().Create<Pricelist>("pricelist");
        dealer = world.assets().Create<Dealer>("dealer");
        countries = world.assets().Create<Countries>("countries");
        countries->pricelist = pricelist;
        countries->dealer = dealer;
        texts = world.assets().Create<DVarContainer>("texts");
        GameObject* go = world.CreateGameObject("Downloads");
        // Inactive before the component is added, so that no download begins until the list and
        // both listeners are in place.
        go->SetActive(false);
        downloader = go->AddComponent<ServerDataDownloader>();
        // The wrong-salt test depends on this order: when the countries fail, the dealer after
        // them must not have begun.
        downloader->serverDataObjects = {countries, dealer, pricelist, texts};
        downloader->onSuccess.AddListener([this] { succeeded = true; });
        downloader->onError.AddListener([this](std::string e) { errors.push_back(e); });
    }

    // A salt set by a test would otherwise stay in the app's settings for the next one. GoogleTest
    // calls this after failed and skipped tests too.
    void TearDown() override { Settings::App().Remove("serviceSalt"); }

    bool Pump(const std::function<bool()>& done) { return ServiceSession::Pump(world, done); }

    // False means either an error or a time-out; `errors` is empty in the second case, so callers
    // check it before they print errors[0]. Neither result is reset, so this works once per test.
    bool RunDownloads() {
        downloader->gameObject()->SetActive(true);
        return Pump([this] { return succeeded || !errors.empty(); }) && succeeded;
    }
};

TEST_F(StartupDownloadTest, DownloadsCountriesDealerPricesAndTexts) {
    // The label is bound before the download, so the last check of the test covers a label that
    // already shows another text.
    GameObject* titleObject = world.CreateGameObject("Title");
    auto* title = titleObject->AddComponent<UILabel>();
    title->SetText("Loading...");
    titleObject->AddComponent<DVarLabel>()->key = "LOADING_PRODUCTS";
    titleObject->GetComponent<DVarLabel>()->Reset();

    // The expectations below tie this id to the first entry of countries.json and to
    // pricelists/1.json, and that country's language to texts/1.json.
    pricelist->countryId = 1;
    ASSERT_TRUE(RunDownloads()) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(log.Has(Log::Level::Info, "<color=lightblue>Downloads finished without errors</color>"));

    nlohmann::json countryFile = Catalogue("countries.json");
    ASSERT_EQ(countries->data.country.size(), countryFile["countries"].size());
    EXPECT_EQ(countries->data.country[0].name, countryFile["countries"][0]["name"]);
    EXPECT_EQ(texts->languageID, 1);
    EXPECT_EQ(dealer->email(), countryFile["countries"][0]["dealerMail"]);

    // The literal is split because `b` and `e` are hex digits and would be read as part of the
    // \xB8 escape. C3 B8 is the UTF-8 form of ø.
    EXPECT_EQ(dealer->data.name, "Skarvo Showroom K\xC3\xB8" "benhavn");
    EXPECT_EQ(dealer->data.countryID, 1);
    EXPECT_TRUE(dealer->data.MaterialExcludes().count("MATERIAL_COPPER"));
    ASSERT_EQ(dealer->data.series.size(), 2u);
    EXPECT_FALSE(dealer->data.series[0].categories.empty());
    // No frames run after the success event, so both pictures must have arrived by then. The
    // assertions stop the test before a null image is read.
    ASSERT_TRUE(dealer->data.splashImage);
    ASSERT_TRUE(dealer->data.logo);
    EXPECT_EQ(dealer->data.splashImage->width, 640);
    EXPECT_EQ(dealer->data.splashImage->height, 360);
    EXPECT_EQ(dealer->data.logo->width, 256);

    nlohmann::json prices = Catalogue("pricelists/1.json");
    ASSERT_EQ(pricelist->data.item.size(), prices["items"].size());
    std::string first = prices["items"][0]["number"];
    EXPECT_EQ(pricelist->GetPrice(first), prices["items"][0]["price"].get<int>());

    nlohmann::json textFile = Catalogue("texts/1.json");
    std::string expected = textFile["variables"][0]["value"];
    EXPECT_EQ(DVar::GetString(textFile["variables"][0]["key"], "x"), expected);
    EXPECT_EQ(title->text(), DVar::GetString("LOADING_PRODUCTS", "x"));  // the bound label re-applied
}

TEST_F(StartupDownloadTest, HostPageDealerAndItsGallery) {
    ExternalSceneIDLoader::dealerID = "london@nordic-interiors.example";
    pricelist->countryId = 1;
    ASSERT_TRUE(RunDownloads()) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(dealer->data.name, "Nordic Interiors London");
    EXPECT_EQ(texts->languageID, 1);  // the country's language, whatever the dealer

    auto* gallery = world.assets().Create<Gallery>("gallery");
    auto* languages = world.assets().Create<Languages>("languages");
    // Counts successes only. If one of the two fails, `done` stays at 1 and the wait ends as soon
    // as both are idle, so the assertion after it fails without using up the time limit.
    int done = 0;
    gallery->Download([&](bool ok) { done += ok; });
    languages->Download([&](bool ok) { done += ok; });
    ASSERT_TRUE(Pump([&] { return done == 2 || (!gallery->IsDownloading() && !languages->IsDownloading()); }));
    ASSERT_EQ(done, 2);
    EXPECT_EQ(languages->data.language.size(), Catalogue("languages.json")["languages"].size());
    ASSERT_FALSE(gallery->data.scenes.empty());

    std::shared_ptr<UIImage> thumbnail;
    std::string failure;
    ImageDownloader::Download(
        gallery->data.ThumbnailAddress(gallery->data.scenes[0]),
        [&](std::shared_ptr<UIImage> t) { thumbnail = std::move(t); }, [&](const std::string& e) { failure = e; });
    // Either callback ends the wait, and a failure's text becomes the message of the next
    // assertion.
    ASSERT_TRUE(Pump([&] { return thumbnail || !failure.empty(); }));
    ASSERT_TRUE(thumbnail) << failure;
    EXPECT_GT(thumbnail->width, 0);
}

TEST_F(StartupDownloadTest, AWrongSaltIsRefusedAndStopsTheRun) {
    Settings::App().Set("serviceSalt", "not-the-service-salt");
    pricelist->countryId = 1;
    EXPECT_FALSE(RunDownloads());
    // RunDownloads is also false on a time-out; this tells a refusal from that, and requires
    // exactly one error.
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid token"});
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "Request error: Invalid token\n"));
    EXPECT_FALSE(countries->IsDownloaded());
    EXPECT_FALSE(dealer->IsDownloading());  // never started
}

}  // namespace
