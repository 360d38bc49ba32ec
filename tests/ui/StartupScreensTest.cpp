#include <gtest/gtest.h>

#include "InterfaceFixture.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/server/Dealer.h"
#include "data/server/Pricelist.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Camera.h"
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

const char* const kCountries = R"({"success": true, "status": "OK", "country": [
    {"name": "Danmark", "ID": 1, "dealerMail": "showroom@skarvo.example", "languageID": 1},
    {"name": "United Kingdom", "ID": 2, "dealerMail": "london@nordic.example", "languageID": 2},
    {"name": "Norge", "ID": 3, "dealerMail": "showroom@skarvo.example", "languageID": -1},
    {"name": "Sverige", "ID": 45, "dealerMail": "stockholm@skarvo.example", "languageID": 2}]})";
const char* const kOk = R"({"success": true, "status": "OK"})";

std::string DealerAnswer(bool splash, int country = 1) {
    return std::string(R"({"success": true, "status": "OK", "name": "Showroom", "countryID": )") +
           std::to_string(country) + R"(, "splashHeader": "Welcome", "splashText": "Build your own wall.",
        "splashButton": "Start", "splashEnabled": )" +
           (splash ? "true" : "false") + "}";
}

// The authored screens against an in-process service.
class StartupScreensTest : public InterfaceFixture {
protected:
    StartupScreensTest() {
        service.OnJson("/app/getCountries.aspx", kCountries);
        service.OnJson("/app/getLanguages.aspx", kOk);
        service.On("/app/getDealer.aspx", [this](const HttpRequest&) { return HttpResponse::Ok(dealerAnswer); });
        service.On("/app/getPricelist.aspx", [this](const HttpRequest&) {
            return pricesDown ? HttpResponse::Failure("Connection refused") : HttpResponse::Ok(kOk);
        });
        service.OnJson("/app/getSceneGallery.aspx", kOk);
        service.OnJson("/app/getTexts.aspx", R"({"success": true, "status": "OK", "variables": [
            {"key": "COUNTRY_CONFIRM", "value": "Confirm", "type": 0, "internalID": ""}]})");
    }

    LoadingScreen* loading() { return LoadingScreen::instance(); }
    CountrySelector* selector() { return world.FindObjectOfType<CountrySelector>(true); }
    bool Reach(StartupState::Step step) {
        return TickUntil(world, [step] { return StartupState::Current() == step; });
    }
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (auto& r : service.received())
            out.push_back(r.url.substr(r.url.find("/app/") + 5));
        return out;
    }

    LogCapture log;
    FakeService service;
    std::string dealerAnswer = DealerAnswer(true);
    bool pricesDown = false;
};

TEST_F(StartupScreensTest, FirstRunAsksForTheCountryAndAConfirmedChoiceLoadsIt) {
    Camera* room = world.CreateGameObject("Room camera")->AddComponent<Camera>();
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    Frames(2);
    EXPECT_FALSE(room->enabled());  // hidden behind the selector: not drawn
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 1);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"getCountries.aspx", "getTexts.aspx"}));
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
    EXPECT_EQ(DVar::container()->languageID, 2);
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    EXPECT_EQ(StoredSettings::GetInt(LoadingScreen::kCountryKey), 45);
    EXPECT_FALSE(selector()->open());
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    Frames(2);
    EXPECT_TRUE(room->enabled());  // the splash lets the room show through
    auto* pricelist = world.assets().LoadAs<Pricelist>("ui/data/pricelist.json");
    EXPECT_EQ(pricelist->countryId, 45);
    // The main run sends the country's dealer, set by the country list.
    for (size_t i = 0; i < service.received().size(); ++i)
        if (service.received()[i].url.find("getDealer") != std::string::npos) {
            EXPECT_EQ(service.Field(i, "dealerEmail"), "stockholm@skarvo.example");
        }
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
    Click("RoomButtons/PriceListButton");
    EXPECT_TRUE(PricelistWindow::instance()->open());
}

TEST_F(StartupScreensTest, SelectorListsEachCountryOnceWhenReopened) {
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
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
    EXPECT_EQ(selector()->buttons()[2]->transform()->localPosition().y, -52);
}

TEST_F(StartupScreensTest, StoredCountryGoesStraightToTheMainDownloads) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
    dealerAnswer = DealerAnswer(false);
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Room));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"getCountries.aspx", "getLanguages.aspx", "getDealer.aspx",
                                                    "getPricelist.aspx", "getTexts.aspx", "getSceneGallery.aspx"}));
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 2);
    EXPECT_FALSE(DealerSplash::instance()->visible());  // this dealer has no splash
    EXPECT_FLOAT_EQ(loading()->progress(), 1);
}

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
    pricesDown = true;
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Error));
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "Start-up download failed: "));
    EXPECT_EQ(loading()->label->text(), "The data could not be loaded. Check the connection and try again.");
    GameObject* retry = Find("LoadingScreen/Card/Retry");
    ASSERT_TRUE(retry->activeSelf());
    EXPECT_FALSE(Find("LoadingScreen/Card/Progress")->activeSelf());

    pricesDown = false;
    Click(retry);
    EXPECT_FALSE(retry->activeSelf());
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
}

TEST_F(StartupScreensTest, DealerFromThePageLoadsItsOwnCountry) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 2);
    dealerAnswer = DealerAnswer(true, 45);
    AddInterface();
    Frames(1);
    ExternalSceneIDLoader::dealerID = "page@dealer.example";
    loading()->DealerCheck();
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    EXPECT_EQ(world.assets().LoadAs<Pricelist>("ui/data/pricelist.json")->countryId, 45);
    EXPECT_EQ(Dealer::instance()->email(), "page@dealer.example");
    ExternalSceneIDLoader::dealerID.clear();
}

TEST_F(StartupScreensTest, ActionButtonRunsOnceAndIsReplacedNotAdded) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    AddInterface();
    Frames(1);
    int first = 0, second = 0;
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
    EXPECT_EQ(confirmed, 1);
    Frames(15);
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
    for (Case c : {Case{1920, 1080, 96}, Case{800, 600, 96}, Case{1024, 640, 96}, Case{2560, 1440, 192}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::Set(c.w, c.h, c.dpi);
        Frames(2);
        Rect r = card->GetComponent<UIWidget>()->worldRect();
        EXPECT_NEAR(r.center().x, c.w / 2.0f, 1);
        EXPECT_NEAR(r.center().y, c.h / 2.0f, 1);
        for (UIWidget* w : card->GetComponentsInChildren<UIWidget>()) {
            Rect wr = w->worldRect();
            EXPECT_TRUE(wr.xMin() >= 0 && wr.yMin() >= 0 && wr.xMax() <= c.w && wr.yMax() <= c.h)
                << w->gameObject()->name;
        }
    }
    EXPECT_NEAR(card->GetComponent<UIWidget>()->worldRect().height, 528 * 2, 2);  // 192 dpi: twice the size
}

}  // namespace
