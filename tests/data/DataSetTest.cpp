/*
 * Runs the price list, dealer, country, language and gallery data sets through whole downloads
 * against an in-process service, checking both the signed requests sent and the state each answer
 * leaves behind. A test registers routes, creates its sets in the world's asset store and calls
 * the fixture's Download, which ticks the world until a callback reports. The sets also meet
 * through shared state: the dealer instance, the static dealer id from the host page and the
 * current series, so the order of creation and assignment matters. Requests are recorded in
 * sequence, and tests address them by that index.
 */
#include <gtest/gtest.h>

#include <regex>

#include "DataTestSupport.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Countries.h"
#include "data/server/Dealer.h"
#include "data/server/Gallery.h"
#include "data/server/Languages.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/UIImage.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Digest.h"

using namespace Ombrix::ServerUtilities;

namespace {

// The reference service's demo salt: the build's default shared salt.
const std::string kSalt = "skarvo-demo-salt-v01";
// A version 4 GUID in lower case: the third group must start with 4 and the fourth with 8, 9, a or
// b.
const std::regex kGuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
// Checks the shape only: a one-digit day needs a leading zero (05), and any capitalised word
// passes as the month.
const std::regex kLongDate("^(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, [0-9]{2} [A-Z][a-z]+ [0-9]{4}$");

// Two entries share ID 2 with different languages, 2 and 9, so the language that ends up set tells
// which entry the lookup took.
const char* const kCountries = R"({"success": true, "status": "OK", "country": [
    {"name": "Danmark", "ID": 1, "dealerMail": "showroom@skarvo.example", "languageID": 1},
    {"name": "United Kingdom", "ID": 2, "dealerMail": "london@nordic-interiors.example", "languageID": 2},
    {"name": "Copy", "ID": 2, "dealerMail": "second@example", "languageID": 9}]})";

class DataSetTest : public ::testing::Test {
protected:
    // Must be declared before the service, which installs itself on the HTTP client of the current
    // world while it is being constructed.
    World world;
    FakeService service;
    LogCapture log;

    // Tests keep the result as a plain pointer and never delete it.
    template <class T>
    T* Make(const char* name) {
        return world.assets().Create<T>(name);
    }

    // Downloads and ticks until it reports; whether it succeeded.
    bool Download(ServerDataObject& set, std::string* error = nullptr) {
        // 0 is pending, 1 succeeded, 2 failed. If neither callback comes within TickUntil's frame
        // limit the state stays 0, which is returned as a failure too.
        int state = 0;
        set.Download(
            [&](const std::string& e) {
                state = 2;
                if (error) *error = e;
            },
            [&] { state = 1; });
        TickUntil(world, [&] { return state != 0; });
        return state == 1;
    }
};

TEST_F(DataSetTest, EachEndpointSignsItsFieldsInOrder) {
    // Routes match by the end of the address, so this one answers the five endpoints alike. The
    // body is the bare minimum because the outcome of these downloads is not checked, just the
    // requests.
    service.OnJson(".aspx", R"({"success": true, "status": "OK"})");
    auto* pricelist = Make<Pricelist>("pricelist");
    pricelist->countryId = 3;
    auto* dealer = Make<Dealer>("dealer");
    // The gallery below is handed no dealer, yet must send this one's address, so the test is
    // pointless unless this is the shared instance.
    ASSERT_EQ(Dealer::instance(), dealer);
    dealer->SetEmail("shop@dealer.example");
    auto* countries = Make<Countries>("countries");
    auto* languages = Make<Languages>("languages");
    auto* gallery = Make<Gallery>("gallery");

    struct Expect {
        ServerDataObject* set;
        const char* path;
        std::vector<std::string> fields;
        bool guid;  // else the long date
    };
    // The order here is the order of sending, so an entry's position is also its request index.
    // The dealer differs from the rest twice: its address goes between tokenID and token, and its
    // tokenID is a long date instead of a GUID.
    const Expect expects[] = {
        {countries, "/app/getCountries.aspx", {"tokenID", "token"}, true},
        {languages, "/app/getLanguages.aspx", {"tokenID", "token"}, true},
        {gallery, "/app/getSceneGallery.aspx", {"tokenID", "token", "dealer"}, true},
        {pricelist, "/app/getPricelist.aspx", {"tokenID", "token", "countryID"}, true},
        {dealer, "/app/getDealer.aspx", {"tokenID", "dealerEmail", "token"}, false},
    };
    for (size_t i = 0; i < std::size(expects); ++i) {
        const Expect& e = expects[i];
        SCOPED_TRACE(e.path);
        Download(*e.set);
        // One download must make exactly one request; a stray extra one would shift each later
        // index.
        ASSERT_EQ(service.received().size(), i + 1);
        EXPECT_EQ(service.received()[i].url, std::string("http://127.0.0.1:8470") + e.path);
        EXPECT_TRUE(service.received()[i].post);
        EXPECT_EQ(service.FieldNames(i), e.fields);
        std::string tokenID = service.Field(i, "tokenID");
        EXPECT_TRUE(std::regex_match(tokenID, e.guid ? kGuid : kLongDate)) << tokenID;
        // The signature is the MD5 of the tokenID followed directly by the salt. The other fields,
        // such as countryID, do not enter into it.
        EXPECT_EQ(service.Field(i, "token"), Digest::Md5Hex(tokenID + kSalt));
    }
    // 2, 3 and 4 are the positions of gallery, price list and dealer in the table above.
    EXPECT_EQ(service.Field(2, "dealer"), "shop@dealer.example");
    EXPECT_EQ(service.Field(3, "countryID"), "3");
    EXPECT_EQ(service.Field(4, "dealerEmail"), "shop@dealer.example");
    // Two requests never share a token source.
    Download(*countries);
    // The loop made requests 0 to 4, so the repeated country download is number 5, compared with
    // the first one at 0.
    EXPECT_NE(service.Field(0, "tokenID"), service.Field(5, "tokenID"));

    // The override beats the address given through SetEmail, which is still set at this point.
    dealer->dealerOverride = "override@dealer.example";
    Download(*dealer);
    EXPECT_EQ(service.Field(6, "dealerEmail"), "override@dealer.example");
}

TEST_F(DataSetTest, CountryDownloadSetsTextLanguageAndDealerAddress) {
    service.OnJson("/app/getCountries.aspx", kCountries);
    // This container is never handed to countries, yet the download has to set its language.
    auto* texts = Make<DVarContainer>("texts");
    auto* pricelist = Make<Pricelist>("pricelist");
    auto* dealer = Make<Dealer>("dealer");
    auto* countries = Make<Countries>("countries");
    countries->pricelist = pricelist;
    countries->dealer = dealer;

    // The price list's countryId chooses the entry whose language and dealer address are applied.
    pricelist->countryId = 2;
    ASSERT_TRUE(Download(*countries));
    EXPECT_EQ(texts->languageID, 2);  // the first of the two entries with ID 2
    // Nothing read the dealer before: the gallery still sends the country's dealer.
    service.OnJson("/app/getSceneGallery.aspx", R"({"success": true, "status": "OK", "scenes": []})");
    ASSERT_TRUE(Download(*Make<Gallery>("gallery")));
    // Request 0 was the country download, so the gallery's is number 1.
    EXPECT_EQ(service.Field(1, "dealer"), "london@nordic-interiors.example");
    EXPECT_EQ(dealer->email(), "london@nordic-interiors.example");

    // A dealer id from the host page wins over the country's dealer.
    ExternalSceneIDLoader::dealerID = "host@page.example";
    pricelist->countryId = 1;
    ASSERT_TRUE(Download(*countries));
    EXPECT_EQ(texts->languageID, 1);
    EXPECT_EQ(dealer->email(), "host@page.example");

    // The id is static and would stay in force for the next download, so it is cleared before the
    // unknown country is tried.
    ExternalSceneIDLoader::dealerID.clear();
    pricelist->countryId = 42;
    log.Clear();
    // An ID missing from the list does not fail the download. It resets the language to -1,
    // empties the dealer address and logs the same warning exactly twice.
    ASSERT_TRUE(Download(*countries));
    EXPECT_EQ(texts->languageID, -1);
    EXPECT_EQ(dealer->email(), "");
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"No country found with ID 42", "No country found with ID 42"}));
}

// Builds a dealer answer around two picture addresses. They are pasted between the raw string
// pieces without JSON escaping, so they must hold no quotes or backslashes. The product SHARED
// sits in both series on purpose, to show which one a lookup by product key returns.
std::string DealerJson(const std::string& splash, const std::string& logo) {
    return R"({"success": true, "status": "OK", "name": "Showroom", "countryID": 1,
        "logoUrl": ")" + logo + R"(", "splashImageUrl": ")" + splash + R"(", "splashEnabled": true,
        "materialExcludes": ["MATERIAL_COPPER", "MATERIAL_BRASS"],
        "series": [
          {"serieID": 1, "key": "MODULE", "categories": [
            {"key": "CATEGORY_WALL", "products": [{"key": "WALL_35", "materials": []}, {"key": "SHARED"}]}]},
          {"serieID": 2, "key": "SHELF", "categories": [
            {"key": "CATEGORY_SHELF", "products": [{"key": "SHELF_70"}, {"key": "SHARED"}]}]}]})";
}

TEST_F(DataSetTest, DealerFetchesSplashBeforeLogoAndFinishesAfterBoth) {
    struct Case {
        const char* name;
        std::string splash, logo;
        // Picture addresses expected after the dealer request, in order of fetching.
        std::vector<std::string> gets;
        bool splashArrives, logoArrives;
    };
    const std::string base = "http://127.0.0.1:8470/pictures/";
    // No route exists for missing.png, so the service answers 404. The logo must still be fetched
    // after that failure, and an empty address must cause no request.
    const Case cases[] = {
        {"both", base + "splash.png", base + "logo.png", {base + "splash.png", base + "logo.png"}, true, true},
        {"failing splash", base + "missing.png", base + "logo.png", {base + "missing.png", base + "logo.png"}, false,
         true},
        {"no splash", "", base + "logo.png", {base + "logo.png"}, false, true},
        {"no pictures", "", "", {}, false, false},
    };
    service.On("/pictures/splash.png", [](const HttpRequest&) { return HttpResponse::Ok(MakePng(64, 36)); });
    service.On("/pictures/logo.png", [](const HttpRequest&) { return HttpResponse::Ok(MakePng(32, 12)); });
    std::string answer;
    // The route reads answer by reference, so each case only changes the string and the route
    // stays registered.
    service.On("/app/getDealer.aspx", [&](const HttpRequest&) { return HttpResponse::Ok(answer); });
    auto* dealer = Make<Dealer>("dealer");
    // The same dealer serves each case in turn, so the second case also proves that the splash
    // image of the first does not linger in the new record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = DealerJson(c.splash, c.logo);
        size_t before = service.received().size();
        log.Clear();
        ASSERT_TRUE(Download(*dealer));
        // The step ends at 2 even when a picture fails or has no address.
        EXPECT_EQ(dealer->data.downloadStep(), 2);
        std::vector<std::string> gets;
        // Index before is the dealer request itself, so the pictures start one later.
        for (size_t i = before + 1; i < service.received().size(); ++i) gets.push_back(service.received()[i].url);
        EXPECT_EQ(gets, c.gets);
        EXPECT_EQ(static_cast<bool>(dealer->data.splashImage), c.splashArrives);
        EXPECT_EQ(static_cast<bool>(dealer->data.logo), c.logoArrives);
        if (c.splashArrives) {
            EXPECT_EQ(dealer->data.splashImage->width, 64);
        }
        if (c.logoArrives) {
            EXPECT_EQ(dealer->data.logo->height, 12);
        }
        // Only a splash that was asked for and failed is logged; the download as a whole still
        // succeeds.
        EXPECT_EQ(log.Warnings(), c.splashArrives || c.splash.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{"HTTP/1.1 404 Not Found"});
    }
    // A record that has finished its chain finishes at once.
    bool finished = false;
    size_t requests = service.received().size();
    // The callback must run inside this call, since no tick follows, and no picture may be
    // requested again.
    dealer->data.DownloadTexture([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(service.received().size(), requests);
}

TEST_F(DataSetTest, DealerRecordLookups) {
    service.OnJson("/app/getDealer.aspx", DealerJson("", ""));
    auto* dealer = Make<Dealer>("dealer");
    ASSERT_TRUE(Download(*dealer));
    EXPECT_EQ(dealer->data.MaterialExcludes(), (std::unordered_set<std::string>{"MATERIAL_BRASS", "MATERIAL_COPPER"}));
    ASSERT_NE(dealer->GetSeriesByID(2), nullptr);
    EXPECT_EQ(dealer->GetSeriesByID(2)->key, "SHELF");
    EXPECT_EQ(dealer->GetSeriesByID(3), nullptr);
    // Compares addresses: the lookup returns a pointer into the record's own series list, not a
    // copy.
    EXPECT_EQ(dealer->GetSeriesByProductKey("SHARED"), &dealer->data.series[0]);  // the earlier series
    EXPECT_EQ(dealer->GetSeriesByProductKey("SHELF_70"), &dealer->data.series[1]);
    // Product keys are matched with regard to case.
    EXPECT_EQ(dealer->GetSeriesByProductKey("shelf_70"), nullptr);
    // Lookups that find nothing return null without a warning, unlike the price lookups.
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(DataSetTest, CurrentSeriesChangesOnlyOnANewSeries) {
    service.OnJson("/app/getDealer.aspx", DealerJson("", ""));
    auto* dealer = Make<Dealer>("dealer");
    ASSERT_TRUE(Download(*dealer));
    using Series = Dealer::Data::Series;
    int changed = 0;
    Series::onChanged().AddListener([&] { ++changed; });
    EXPECT_EQ(Series::current(), nullptr);
    dealer->data.series[0].Set();
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(log.Has(Log::Level::Info, "Set current series: MODULE, 1"));
    log.Clear();
    dealer->data.series[0].Set();  // already current: logged, not raised
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(log.Has(Log::Level::Info, "Set current series: MODULE, 1"));
    // Set and SetCurrent lead to the same current series and raise the same event.
    Series::SetCurrent(&dealer->data.series[1]);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(Series::current()->key, "SHELF");

    // The current series stays readable when a new dealer record replaces the old one.
    service.OnJson("/app/getDealer.aspx", R"({"success": true, "status": "OK", "series": []})");
    // The new record has an empty series list, so the current series can't depend on the dealer's
    // list still holding it. The nested products must survive as well, not just the key.
    ASSERT_TRUE(Download(*dealer));
    ASSERT_NE(Series::current(), nullptr);
    EXPECT_EQ(Series::current()->categories[0].products[0].key, "SHELF_70");
    // Going from a series to none counts as a change.
    Series::SetCurrent(nullptr);
    EXPECT_EQ(changed, 3);
}

TEST_F(DataSetTest, PriceLookupsUseTheFirstRowAndWarnForMissingNumbers) {
    // Number 39811040 appears twice, at 300 with SAP-1 and at 999 with an empty sap, so price and
    // sap both reveal which row is used.
    service.OnJson("/app/getPricelist.aspx", R"({"success": true, "status": "OK", "item": [
        {"name": "Wall module", "ID": 1, "countryID": 1, "number": "39811035", "price": 1295, "sap": ""},
        {"name": "Shelf", "ID": 2, "countryID": 1, "number": "39811040", "price": 300, "sap": "SAP-1"},
        {"name": "Shelf again", "ID": 3, "countryID": 1, "number": "39811040", "price": 999, "sap": ""}]})");
    auto* pricelist = Make<Pricelist>("pricelist");
    ASSERT_TRUE(Download(*pricelist));
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Price list lists item number 39811040 twice; the first row is used"});
    log.Clear();
    EXPECT_EQ(pricelist->GetPrice("39811040"), 300);
    EXPECT_EQ(pricelist->GetPriceProduct("39811040")->sap, "SAP-1");
    // The number "n/a" is a special case: it gives 0 and null like an unknown number, but logs
    // nothing.
    EXPECT_EQ(pricelist->GetPrice("n/a"), 0);
    EXPECT_EQ(pricelist->GetPriceProduct("n/a"), nullptr);
    EXPECT_TRUE(log.lines().empty());
    // An ordinary number that is not listed also gives 0, so the warning is what sets it apart
    // from a price of zero.
    EXPECT_EQ(pricelist->GetPrice("00000000"), 0);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"No price found for varenr: 00000000"});
}

TEST_F(DataSetTest, DealerInstanceIsTheFirstLoadedDealer) {
    // Asking before a dealer exists is allowed: it gives null and an info line, not a failure.
    EXPECT_EQ(Dealer::instance(), nullptr);
    EXPECT_TRUE(log.Has(Log::Level::Info, "Dealer hasn't been initialized yet"));
    auto* first = Make<Dealer>("first");
    EXPECT_TRUE(log.Has(Log::Level::Info, "<color=lightblue>Dealer initialized</color>"));
    Make<Dealer>("second");
    // The address set after loading (by the country download) survives the first read.
    first->SetEmail("set after loading");
    // Drops the initialisation lines so that the final check proves both reads are silent.
    log.Clear();
    EXPECT_EQ(Dealer::instance(), first);
    EXPECT_EQ(first->email(), "set after loading");
    EXPECT_EQ(Dealer::instance(), first);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DataSetTest, GalleryThumbnailAddressJoinsWithoutSeparator) {
    service.OnJson("/app/getSceneGallery.aspx", R"({"success": true, "status": "OK",
        "imagePath": "http://127.0.0.1:8470/pictures", "scenes": [
        {"name": "Hall", "image": "gallery_hall.png", "sceneID": "ABC123", "seriesID": 1}]})");
    // Without a dealer Dealer::instance() would be null, and the gallery request carries the
    // dealer's address.
    Make<Dealer>("dealer");
    auto* gallery = Make<Gallery>("gallery");
    ASSERT_TRUE(Download(*gallery));
    ASSERT_EQ(gallery->data.scenes.size(), 1u);
    // The two parts are joined as they are: ".../pictures" and "gallery_hall.png" give
    // ".../picturesgallery_hall.png". A slash has to come at the end of imagePath.
    EXPECT_EQ(gallery->data.ThumbnailAddress(gallery->data.scenes[0]),
              "http://127.0.0.1:8470/picturesgallery_hall.png");
    EXPECT_EQ(gallery->data.scenes[0].seriesID, 1);
}

}  // namespace
