/*
 * Drives the start-up flow from the first frame to the room, with an in-process service giving the
 * answers. A test sets the stored country and the fixture's switches, adds the interface, runs the
 * world until a step is reached and then clicks widgets by path. Without a usable country or
 * dealer the flow stops at the country selector; otherwise it loads dealer, prices, texts and
 * gallery and ends at the splash or in the room, or at an error with Retry. The stored country,
 * the page's dealer, the page bridge and the renderer's preparation hook live outside the fixture
 * object, so the order of setting and clearing them matters.
 */
#include <gtest/gtest.h>

#include "InterfaceFixture.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/scene/HostPage.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "ui/ButtonTemplate.h"
#include "ui/CountrySelector.h"
#include "ui/DealerSplash.h"
#include "ui/GenericPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/PricelistWindow.h"
#include "ui/StartupState.h"

namespace {

// Sverige is fourth in the list but has ID 45, so a mix-up of list position and ID shows at once.
// The dealerMail is what the dealer request sends once that country is chosen.
const char* const kCountries = R"({"success": true, "status": "OK", "country": [
    {"name": "Danmark", "ID": 1, "dealerMail": "showroom@skarvo.example", "languageID": 1},
    {"name": "United Kingdom", "ID": 2, "dealerMail": "london@nordic.example", "languageID": 2},
    {"name": "Norge", "ID": 3, "dealerMail": "showroom@skarvo.example", "languageID": -1},
    {"name": "Sverige", "ID": 45, "dealerMail": "stockholm@skarvo.example", "languageID": 2}]})";
// The bare success envelope, for requests where it is enough that an answer arrives.
const char* const kOk = R"({"success": true, "status": "OK"})";

// splash decides where the flow comes to rest: true stops it at the splash, false lets it run on
// to the room. country is the dealer's own country, which can differ from the stored one.
std::string DealerAnswer(bool splash, int country = 1) {
    return std::string(R"({"success": true, "status": "OK", "name": "Showroom", "countryID": )") +
           std::to_string(country) + R"(, "splashHeader": "Welcome", "splashText": "Build your own wall.",
        "splashButton": "Start", "splashEnabled": )" +
           (splash ? "true" : "false") + "}";
}

// The authored screens against an in-process service.
class StartupScreensTest : public InterfaceFixture {
protected:
    // The answers are registered before a test adds the interface, so the very first request
    // already finds them.
    StartupScreensTest() {
        service.OnJson("/app/getCountries.aspx", kCountries);
        service.OnJson("/app/getLanguages.aspx", kOk);
        // The switches and dealerAnswer are read when a request comes in, not when the handler is
        // registered. A test can therefore change them after construction, or between a failure
        // and its retry.
        service.On("/app/getDealer.aspx", [this](const HttpRequest& r) {
            // Failure stands for a lost connection and leads to the error screen. The refusal
            // below is a proper answer with success false and leads back to the country choice.
            if (dealersDown) return HttpResponse::Failure("Connection refused");
            const HttpFormField* email = r.form() ? r.form()->Find("dealerEmail") : nullptr;
            // Two addresses are refused: the unknown dealer, and an empty one when
            // emptyDealerServed is off. A request without a form or without the field gets the
            // normal answer.
            if (email && (email->text == kUnknownDealer || (email->text.empty() && !emptyDealerServed)))
                return HttpResponse::Ok(R"({"success": false, "status": "Unknown dealer"})");
            return HttpResponse::Ok(dealerAnswer);
        });
        service.On("/app/getPricelist.aspx", [this](const HttpRequest&) {
            return pricesDown ? HttpResponse::Failure("Connection refused") : HttpResponse::Ok(kOk);
        });
        service.OnJson("/app/getSceneGallery.aspx", kOk);
        service.OnJson("/app/getTexts.aspx", R"({"success": true, "status": "OK", "variables": [
            {"key": "COUNTRY_CONFIRM", "value": "Confirm", "type": 0, "internalID": ""}]})");
    }

    LoadingScreen* loading() { return LoadingScreen::instance(); }
    CountrySelector* selector() { return world.FindObjectOfType<CountrySelector>(true); }
    // Runs the world until the step is current, and gives false if it does not come in time.
    // Callers assert it, because the widgets they click next belong to that step.
    bool Reach(StartupState::Step step) {
        return TickUntil(world, [step] { return StartupState::Current() == step; });
    }
    // Cuts each address down to what follows "/app/", five characters long, so that the order of
    // requests can be compared as plain names. It expects that part in each address.
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (auto& r : service.received())
            out.push_back(r.url.substr(r.url.find("/app/") + 5));
        return out;
    }

    // The dealer e-mail of each dealer request so far.
    std::vector<std::string> DealersAsked() {
        std::vector<std::string> out;
        // The index is needed because Field looks up a received request by its position. A request
        // sent with an empty e-mail still adds an entry, an empty string.
        for (size_t i = 0; i < service.received().size(); ++i)
            if (service.received()[i].url.find("getDealer") != std::string::npos)
                out.push_back(service.Field(i, "dealerEmail"));
        return out;
    }
    // The page's answer with its address attributes, as the web build's page sends it.
    void PageSends(const std::string& attributes) {
        // The message is delivered by object and method name, so the receiver must already exist:
        // callers add the interface and run a frame first. A failed ASSERT here leaves just this
        // helper, not the calling test.
        ASSERT_TRUE(HostPage::Deliver("ExternalSceneIDLoader", "GetAttributes", attributes));
    }

    static constexpr const char* kUnknownDealer = "gone@dealer.example";
    LogCapture log;
    FakeService service;
    std::string dealerAnswer = DealerAnswer(true);
    bool pricesDown = false;
    bool dealersDown = false;
    // On by default, so a test that has no interest in the dealer's address is served even when
    // the app sends none.
    bool emptyDealerServed = true;
};

// The app inside a page: the page's messages and calls, without a browser.
class PageStartupTest : public StartupScreensTest {
protected:
    // Swallows the app's calls to the page. Nothing answers by itself, so a test plays the page's
    // part with PageSends.
    struct QuietPage : IHostPageBridge {
        void CallFunction(const std::string&, const std::string&) override {}
        void RunScript(const std::string&) override {}
    };
    PageStartupTest() { HostPage::SetBridge(std::make_unique<QuietPage>()); }
    // The bridge and the dealer are static and would outlive the test. Left in place, they would
    // make the next one start inside a page with this test's dealer.
    ~PageStartupTest() override {
        HostPage::SetBridge(nullptr);
        ExternalSceneIDLoader::dealerID.clear();
    }
};

TEST_F(StartupScreensTest, FirstRunAsksForTheCountryAndAConfirmedChoiceLoadsIt) {
    Camera* room = world.CreateGameObject("Room camera")->AddComponent<Camera>();
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    Frames(2);
    EXPECT_FALSE(room->enabled());  // hidden behind the selector: not drawn
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 1);
    // Just the lists and texts the selector needs are fetched. Dealer and price list wait until a
    // country is known.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"getCountries.aspx", "getLanguages.aspx", "getTexts.aspx"}));
    Frames(15);
    std::vector<std::string> names;
    for (auto& b : selector()->buttons())
        names.push_back(b->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Danmark", "United Kingdom", "Norge", "Sverige"}));

    // Two choices before confirming: the second one counts.
    Click(selector()->buttons()[1]->gameObject());
    EXPECT_TRUE(selector()->popup->activeSelf());
    Click("CountrySelector/Card/Confirm/BackButton");
    Click(selector()->buttons()[3]->gameObject());
    EXPECT_EQ(selector()->popupCountryLabel->text(), "Sverige");
    // The language follows the choice before it is confirmed, whereas the country is stored on
    // confirming.
    EXPECT_EQ(DVar::container()->languageID, 2);
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    // The stored value is the country's ID, 45, not its place in the list, 3.
    EXPECT_EQ(StoredSettings::GetInt(LoadingScreen::kCountryKey), 45);
    EXPECT_FALSE(selector()->open());
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    Frames(2);
    EXPECT_TRUE(room->enabled());  // the splash lets the room show through
    auto* pricelist = world.assets().LoadAs<Pricelist>("ui/data/pricelist.json");
    // The dealer's answer names country 1, yet the price list is for 45: a dealer found through
    // the chosen country does not change that choice.
    EXPECT_EQ(pricelist->countryId, 45);
    // The main run sends the country's dealer, set by the country list.
    EXPECT_EQ(DealersAsked(), std::vector<std::string>{"stockholm@skarvo.example"});
    EXPECT_TRUE(log.Has(Log::Level::Info, "Select country 45"));
}

// The price list and gallery buttons wait for the room: pressed over the
// country selector they would close it and strand the start-up flow.
TEST_F(StartupScreensTest, RoomButtonsTakeNoPressUntilTheRoomShows) {
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    Frames(15);
    for (const char* button : {"RoomButtons/PriceListButton", "RoomButtons/GalleryButton"}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_TRUE(selector()->open());
        EXPECT_EQ(StartupState::Current(), StartupState::Step::CountrySelector);
    }
    Click(selector()->buttons()[0]->gameObject());
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    Click("DealerSplash/Card/Start");
    ASSERT_TRUE(Reach(StartupState::Step::Room));
    // The same button now works, which shows that the earlier press was held back by the step and
    // not lost to a wrong path.
    Click("RoomButtons/PriceListButton");
    EXPECT_TRUE(PricelistWindow::instance()->open());
}

TEST_F(StartupScreensTest, SelectorListsEachCountryOnceWhenReopened) {
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    // Opened twice more on top of the flow's own opening. Four buttons must remain, not twelve.
    selector()->Open();
    selector()->Open();
    EXPECT_EQ(selector()->buttons().size(), 4u);
    Frames(2);
    int shown = 0;
    for (Transform* t : selector()->grid->transform()->children())
        shown += t->gameObject()->activeSelf();
    EXPECT_EQ(shown, 4);
    // Laid out from the first cell, not after the buttons they replaced.
    EXPECT_EQ(selector()->buttons()[0]->transform()->localPosition(), Vector3(0, 0, 0));
    // Rows run downwards as negative y. Cells left over from the earlier openings would push this
    // button further down.
    EXPECT_EQ(selector()->buttons()[2]->transform()->localPosition().y, -52);
}

TEST_F(StartupScreensTest, StoredCountryGoesStraightToTheMainDownloads) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
    // Without a splash the flow does not wait for a click and reaches the room by itself.
    dealerAnswer = DealerAnswer(false);
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Room));
    // The list is exact, so a repeated, missing or reordered request fails the test. The dealer is
    // asked for before the price list.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"getCountries.aspx", "getLanguages.aspx", "getDealer.aspx",
                                                    "getPricelist.aspx", "getTexts.aspx", "getSceneGallery.aspx"}));
    // The stored country 2 stands, although the dealer's answer names country 1.
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 2);
    EXPECT_FALSE(DealerSplash::instance()->visible());  // this dealer has no splash
    EXPECT_FLOAT_EQ(loading()->progress(), 1);
}

// The override counts for this run alone: the price list is loaded for 45 while the stored 2 is
// left for the next start.
TEST_F(StartupScreensTest, CountryFromTheCommandLineKeepsTheStoredChoice) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
    LoadingScreen::countryOverride = 45;
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 45);
    EXPECT_EQ(StoredSettings::GetInt(LoadingScreen::kCountryKey), 2);
}

TEST_F(StartupScreensTest, FailedDownloadSaysSoAndRetryRunsItAgain) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    // The dealer is still served, so the flow fails partway through the main downloads and not at
    // the first request.
    pricesDown = true;
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Error));
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "Start-up download failed: "));
    EXPECT_EQ(loading()->label->text(), "The data could not be loaded. Check the connection and try again.");
    GameObject* retry = Find("LoadingScreen/Card/Retry");
    ASSERT_TRUE(retry->activeSelf());
    // In the error state Retry is shown and the progress bar is hidden.
    EXPECT_FALSE(Find("LoadingScreen/Card/Progress")->activeSelf());

    // Cleared before the click, since the retry asks the service again and the handler reads the
    // switch at that moment.
    pricesDown = false;
    Click(retry);
    EXPECT_FALSE(retry->activeSelf());
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
}

// A dealer named by the page brings its own country along: 45 from its answer wins over the stored
// 2. This is the opposite of a dealer found through the country list.
TEST_F(StartupScreensTest, DealerFromThePageLoadsItsOwnCountry) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
    dealerAnswer = DealerAnswer(true, 45);
    AddInterface();
    Frames(1);
    ExternalSceneIDLoader::dealerID = "page@dealer.example";
    // Called directly, because this fixture has no page to deliver the message. The frame before
    // it lets the interface start first.
    loading()->DealerCheck();
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 45);
    EXPECT_EQ(Dealer::instance()->email(), "page@dealer.example");
    ExternalSceneIDLoader::dealerID.clear();
}

// While the renderer prepares the room's first frames (shaders compiled off the
// main thread), the loading screen stays, its bar at the lesser of the two, and
// the room follows once the preparation is done.
TEST_F(StartupScreensTest, LoadingScreenStaysUntilTheRendererIsPrepared) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    dealerAnswer = DealerAnswer(false);
    float prepared = 0.25f;
    Graphics::backend().SetPreparation([&prepared] { return prepared; });
    // Takes the hook away on leaving the test, also when an ASSERT returns early. It is declared
    // after prepared and so destroyed before it, which keeps the hook from reading a variable that
    // is gone.
    struct Restore {
        ~Restore() { Graphics::backend().SetPreparation(nullptr); }
    } restore;
    AddInterface();
    // The downloads are finished here, so what holds the loading screen for the next sixty frames
    // is the preparation alone.
    ASSERT_TRUE(TickUntil(world, [this] { return loading()->progress() >= 1; }));
    Frames(60);
    EXPECT_EQ(StartupState::Current(), StartupState::Step::Loading);
    UIWidget* track = Find("LoadingScreen/Card/Progress")->GetComponent<UIWidget>();
    UIWidget* fill = Find("LoadingScreen/Card/Progress/Fill")->GetComponent<UIWidget>();
    // The lesser of 1 (downloads) and 0.25 (preparation) gives a quarter of the track. The
    // tolerance leaves room for rounding to pixels.
    EXPECT_NEAR(fill->width(), track->width() * 0.25f, 1.5f);
    prepared = 0.75f;
    Frames(1);
    EXPECT_NEAR(fill->width(), track->width() * 0.75f, 1.5f);
    prepared = 1;
    ASSERT_TRUE(Reach(StartupState::Step::Room));
}

TEST_F(StartupScreensTest, ActionButtonRunsOnceAndIsReplacedNotAdded) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    AddInterface();
    Frames(1);
    int first = 0, second = 0;
    // Both callbacks are set before the click. Had the second been added to the first, one click
    // would raise both counters.
    loading()->SetCustomButton("Back to the room", [&] { ++first; });
    loading()->SetCustomButton("Open the gallery", [&] { ++second; });
    GameObject* action = Find("LoadingScreen/Card/Action");
    ASSERT_TRUE(action->activeSelf());
    EXPECT_EQ(Path(action, "Caption")->GetComponent<UILabel>()->text(), "Open the gallery");
    Click(action);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(action->activeSelf());
}

TEST_F(StartupScreensTest, PopupButtonsThroughTheWidgetKit) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    dealerAnswer = DealerAnswer(false);
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Room));
    GenericPopup* popup = GenericPopup::instance();
    ASSERT_NE(popup, nullptr);
    GameObject* cancel = Find("Popup/Card/Cancel");
    GameObject* ok = Find("Popup/Card/Ok");
    int confirmed = 0;

    popup->ShowPopup("Return to the series?", "The room is emptied.", "Cancel", "Return", [&] { ++confirmed; });
    Frames(15);
    EXPECT_TRUE(cancel->activeSelf());
    Click(cancel);
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(confirmed, 0);

    // The form without a cancel caption hides Cancel. The popup object is reused, so the
    // two-button form further down has to bring it back.
    popup->ShowPopup("Blocked", "Another cabinet stands there.", "OK", nullptr);
    Frames(15);
    EXPECT_FALSE(cancel->activeSelf());
    EXPECT_EQ(popup->title->text(), "Blocked");
    Click(ok);  // no callback: only hides
    EXPECT_FALSE(popup->visible());

    popup->ShowPopup("Again", "Two buttons.", "No", "Yes", [&] { ++confirmed; });
    Frames(15);
    EXPECT_TRUE(cancel->activeSelf());
    Click(ok);
    // Exactly one: the callback of the first popup was cancelled and must not run along with this
    // one.
    EXPECT_EQ(confirmed, 1);
    Frames(15);
    // The popup already counts as not visible right after a click; its panel gets fifteen frames
    // to fade to nothing.
    EXPECT_FLOAT_EQ(popup->gameObject()->GetComponent<UIPanel>()->alpha, 0);
}

TEST_F(StartupScreensTest, WindowResizeKeepsTheSelectorInsideAndCentred) {
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    GameObject* card = Find("CountrySelector/Card");
    struct Case {
        int w, h;
        float dpi;
    };
    // The 192 dpi case has to stay last, because the height check after the loop measures the card
    // at the size this loop leaves behind.
    for (Case c : {Case{1920, 1080, 96}, Case{800, 600, 96}, Case{1024, 640, 96}, Case{2560, 1440, 192}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::Set(c.w, c.h, c.dpi);
        Frames(2);
        // At 1920 x 1080 the centre must lie at 960, 540, give or take a pixel. The loop below
        // then checks the widgets inside the card too, since a centred card could still have parts
        // that stick out.
        Rect r = card->GetComponent<UIWidget>()->worldRect();
        EXPECT_NEAR(r.center().x, c.w / 2.0f, 1);
        EXPECT_NEAR(r.center().y, c.h / 2.0f, 1);
        for (UIWidget* w : card->GetComponentsInChildren<UIWidget>()) {
            Rect wr = w->worldRect();
            EXPECT_TRUE(wr.xMin() >= 0 && wr.yMin() >= 0 && wr.xMax() <= c.w && wr.yMax() <= c.h)
                << w->gameObject()->name;
        }
    }
    // The card is 528 high at 96 dpi, so 1056 is expected here.
    EXPECT_NEAR(card->GetComponent<UIWidget>()->worldRect().height, 528 * 2, 2);  // 192 dpi: twice the size
}

// A first visit without a link: the page says so once, at its first frame; the
// loading screen starts again after the country choice and must not wait for
// the page a second time.
TEST_F(PageStartupTest, FirstVisitWithoutALinkReachesTheRoomAfterTheCountryChoice) {
    AddInterface();
    Frames(1);
    // An empty text is still an answer: the page has replied and there is no link. The loading
    // screen needs that reply to stop waiting.
    PageSends("");
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    Frames(15);
    Click(selector()->buttons()[1]->gameObject());
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    ASSERT_TRUE(Reach(StartupState::Step::Splash)) << StartupState::Name(StartupState::Current());
    EXPECT_EQ(DealersAsked(), std::vector<std::string>{"london@nordic.example"});
    // A second wait for the page would end in this warning, as the page speaks once.
    EXPECT_FALSE(log.Contains(Log::Level::Warning, "GetAttributes Timeout"));
}

// A dealer the service does not know cannot be retried into existence: the
// customer chooses a country, is told why, and gets that country's dealer.
TEST_F(PageStartupTest, UnknownDealerFallsBackToTheCountryChoiceWithANotice) {
    // The stored country is a valid one. The page's dealer still goes first, and its refusal
    // brings up the selector despite the stored choice.
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    AddInterface();
    Frames(1);
    PageSends(std::string("dealer=") + kUnknownDealer);
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector)) << StartupState::Name(StartupState::Current());
    Frames(15);
    // Forgotten on refusal; otherwise the run after the country choice would ask for the same
    // dealer again.
    EXPECT_TRUE(ExternalSceneIDLoader::dealerID.empty());
    GameObject* notice = Find("CountrySelector/Card/Notice");
    ASSERT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(notice->GetComponent<UILabel>()->text(), LoadingScreen::kUnknownDealerText);
    // The notice takes the place of the usual text, so the two are not shown together.
    EXPECT_FALSE(Find("CountrySelector/Card/Text")->activeSelf());
    EXPECT_TRUE(log.Contains(Log::Level::Warning, kUnknownDealer));

    Click(selector()->buttons()[1]->gameObject());
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    ASSERT_TRUE(Reach(StartupState::Step::Splash)) << StartupState::Name(StartupState::Current());
    // Two requests in all: the refused dealer once, then the dealer of the chosen country.
    EXPECT_EQ(DealersAsked(), (std::vector<std::string>{kUnknownDealer, "london@nordic.example"}));
    EXPECT_EQ(Dealer::instance()->email(), "london@nordic.example");
    EXPECT_FALSE(notice->activeSelf());
}

// A stored country the service no longer lists: the dealer lookup fails, and
// instead of an error that Retry only repeats the country is chosen again.
TEST_F(StartupScreensTest, UnknownStoredCountryFallsBackToTheCountryChoice) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 424242);
    // No listed country has this ID, so there is no dealer address to send. The request goes out
    // with an empty e-mail, and this switch makes the service refuse it.
    emptyDealerServed = false;
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector)) << StartupState::Name(StartupState::Current());
    Frames(15);
    GameObject* notice = Find("CountrySelector/Card/Notice");
    ASSERT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(notice->GetComponent<UILabel>()->text(), LoadingScreen::kUnknownCountryText);
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "The chosen country 424242 is not in the service's list"));

    Click(selector()->buttons()[1]->gameObject());
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    ASSERT_TRUE(Reach(StartupState::Step::Splash)) << StartupState::Name(StartupState::Current());
    // The new choice overwrites the unknown ID, so the next start does not run into it again.
    EXPECT_EQ(StoredSettings::GetInt(LoadingScreen::kCountryKey), 2);
    EXPECT_EQ(DealersAsked(), (std::vector<std::string>{"", "london@nordic.example"}));
}

// A connection failure keeps the page's dealer: Retry asks for it again.
TEST_F(PageStartupTest, RetryAfterAConnectionFailureKeepsThePageDealer) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    dealersDown = true;
    AddInterface();
    Frames(1);
    PageSends("dealer=page@dealer.example");
    ASSERT_TRUE(Reach(StartupState::Step::Error));
    // Kept, unlike after a refusal: a lost connection says nothing about whether the dealer
    // exists.
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "page@dealer.example");
    dealersDown = false;
    Click("LoadingScreen/Card/Retry");
    ASSERT_TRUE(Reach(StartupState::Step::Splash)) << StartupState::Name(StartupState::Current());
    EXPECT_EQ(Dealer::instance()->email(), "page@dealer.example");
}

}  // namespace
