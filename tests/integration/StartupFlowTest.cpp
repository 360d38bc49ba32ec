/*
 * Walks the start-up screens with clicks, typed text and keys against a service started for each
 * test, and checks the step reached, the label texts and the stored country. What a test sets
 * before AddInterface, such as the preferred languages or a stored country, decides which way the
 * flow goes. After that, Reach and Pump run frames in real time while the service answers, and
 * clicks move the flow on between them. Expected names and headers are mostly read from the
 * catalogue files, so they follow changes to the content.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ServiceSession.h"
#include "data/server/Dealer.h"
#include "data/text/DVar.h"
#include "data/text/DVarContainer.h"
#include "platform/input/Input.h"
#include "platform/system/UserLanguages.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "ui/ButtonTemplate.h"
#include "ui/CountrySelector.h"
#include "ui/DealerLogin.h"
#include "ui/DealerSplash.h"
#include "ui/InterfaceFixture.h"
#include "ui/LoadingScreen.h"
#include "ui/StartupState.h"

namespace {

nlohmann::json Catalogue(const std::string& file) {
    std::ifstream in(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/" + file);
    return nlohmann::json::parse(in, nullptr, false);
}

// An unknown address gives a null value. Looking up a key in that yields null again, so a missing
// record shows as a failed comparison and not as an exception.
nlohmann::json DealerRecord(const std::string& email) {
    nlohmann::json all = Catalogue("dealers.json");
    for (auto& d : all["dealers"])
        if (d["email"] == email) return d;
    return {};
}

// The authored start-up flow against the real service on loopback, driven by clicks.
class StartupFlowTest : public InterfaceFixture {
protected:
    void SetUp() override {
        if (!ServiceSession::Available()) GTEST_SKIP() << "the reference service is not built";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        // No wish of the machine's own: the first country's language.
        UserLanguages::SetOverride(std::vector<std::string>{});
    }
    // Lifts the override altogether, whereas the empty list in SetUp is itself an override that
    // names no language.
    void TearDown() override { UserLanguages::SetOverride(std::nullopt); }

    bool Reach(StartupState::Step step) { return ServiceSession::Reach(world, step); }
    CountrySelector* selector() { return world.FindObjectOfType<CountrySelector>(true); }
    // Fatal assertions need a function that returns void, so this one records the failure and the
    // caller still receives null.
    GameObject* CountryButton(const std::string& name) {
        GameObject* button = ServiceSession::CountryButton(world, name);
        if (!button) ADD_FAILURE() << "no button for " << name;
        return button;
    }
    // The field must have been clicked first, as StartDealerLogin does. The frames let it take in
    // the text before the next action.
    void Type(const std::string& text) {
        Input::AddText(text);
        Frames(2);
    }
    // With `enter` the address is sent with the Return key instead of the button.
    void StartDealerLogin(const std::string& address, bool enter = false) {
        // A fatal assertion in this helper leaves only the helper, not the test that called it, so
        // callers go on to check the step they expect.
        AddInterface();
        ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
        Click("CountrySelector/Card/DealerLoginButton");
        // Read without waiting: the step has to change within the click itself.
        ASSERT_EQ(StartupState::Current(), StartupState::Step::DealerLogin);
        Click("DealerLogin/Card/Input");
        Type(address);
        if (enter) {
            // Held for one frame and then released, so that it counts as a single key press.
            Input::SetKey(KeyCode::Return, true);
            Frames(1);
            Input::SetKey(KeyCode::Return, false);
            Frames(15);
        } else {
            Click("DealerLogin/Card/LoginButton");
        }
    }

    ServiceSession service;
    LogCapture log;
};

TEST_F(StartupFlowTest, FirstRunChoosesACountryAndReachesTheRoom) {
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    // Comparing whole lists checks the order as well: the buttons must follow countries.json.
    std::vector<std::string> expected, shown;
    nlohmann::json countries = Catalogue("countries.json");
    for (auto& c : countries["countries"])
        expected.push_back(c["name"]);
    for (auto& b : selector()->buttons())
        shown.push_back(b->label->text());
    EXPECT_EQ(shown, expected);
    auto* title = Find("CountrySelector/Card/Title")->GetComponent<UILabel>();
    EXPECT_EQ(title->text(), "Vælg dit land");  // country 1's language until a choice

    // A country without a language only names itself in the confirmation.
    Click(CountryButton("Norge"));
    EXPECT_EQ(selector()->popupCountryLabel->text(), "Norge");
    // Such a click is no choice: the grid stays, no country is stored and the language remains 1.
    EXPECT_FALSE(selector()->popup->activeSelf());
    EXPECT_TRUE(selector()->grid->gameObject()->activeSelf());
    EXPECT_FALSE(StoredSettings::HasKey(LoadingScreen::kCountryKey));
    EXPECT_EQ(DVar::container()->languageID, 1);

    Click(CountryButton("United Kingdom"));
    EXPECT_TRUE(selector()->popup->activeSelf());
    // The English texts have to come from the service, so the title changes some frames after the
    // click. It is the same label object as before, with new text.
    ASSERT_TRUE(ServiceSession::Pump(world, [&] {
        return title->text() == "Choose your country";
    }));  // in English
    EXPECT_EQ(Find("CountrySelector/Card/Confirm/ConfirmButton/Caption")->GetComponent<UILabel>()->text(), "Confirm");
    Click("CountrySelector/Card/Confirm/ConfirmButton");
    // Confirming is what stores the country. SecondStartSkipsTheSelector sets this same key
    // beforehand to get past the selector.
    EXPECT_EQ(StoredSettings::GetInt(LoadingScreen::kCountryKey), 2);
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    nlohmann::json london = DealerRecord("london@nordic-interiors.example");
    EXPECT_EQ(Dealer::instance()->email(), london["email"]);
    EXPECT_EQ(DealerSplash::instance()->header->text(), london["splashHeader"]);
    EXPECT_EQ(DVar::GetString("LOADING_PRODUCTS", ""), "Loading products");
    Click("DealerSplash/Card/Start");
    EXPECT_EQ(StartupState::Current(), StartupState::Step::Room);
}

// The country choice speaks the user's language when the maker offers it, else English.
struct FirstScreenLanguage {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Most wanted first: {"en-US", "da"} gives English although Danish is offered too.
    std::vector<std::string> preferred;
    const char* title;
};

// StartupFlowTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FirstScreenLanguageTest : public StartupFlowTest, public ::testing::WithParamInterface<FirstScreenLanguage> {};

TEST_P(FirstScreenLanguageTest, TheCountryChoiceSpeaksTheUsersLanguage) {
    // Replaces the empty list from SetUp, and has to do so before the interface starts and picks
    // its language.
    UserLanguages::SetOverride(GetParam().preferred);
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::CountrySelector));
    EXPECT_EQ(Find("CountrySelector/Card/Title")->GetComponent<UILabel>()->text(), GetParam().title);
}

// In the third case neither German nor French is offered and the title is English, not the Danish
// of country 1 that an empty list leads to.
INSTANTIATE_TEST_SUITE_P(Wishes, FirstScreenLanguageTest,
                         ::testing::Values(FirstScreenLanguage{"English", {"en-US", "da"}, "Choose your country"},
                                           FirstScreenLanguage{"Danish", {"da-DK", "en"}, "Vælg dit land"},
                                           FirstScreenLanguage{"NotOffered", {"de-DE", "fr"}, "Choose your country"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupFlowTest, SecondStartSkipsTheSelector) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    int selectorOpened = 0;
    // Listening from before the interface exists also catches a selector that opens and closes
    // again before the splash. Other windows fail the cast and add 0.
    WindowBase::onChange().AddListener([&](WindowBase* w) {
        selectorOpened += dynamic_cast<CountrySelector*>(w) != nullptr;
    });
    AddInterface();
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
    EXPECT_EQ(selectorOpened, 0);
    EXPECT_EQ(DealerSplash::instance()->header->text(), DealerRecord("showroom@skarvo.example")["splashHeader"]);
    EXPECT_EQ(DVar::GetString("LOADING_PRODUCTS", ""), "Indlæser produkter");
}

TEST_F(StartupFlowTest, KnownDealerLogsInWithoutASplashItDoesNotEnable) {
    StartDealerLogin("webshop@skarvo.example");
    // Nothing clicks the splash's start button here, so the room is reached only if the flow
    // passes the splash by itself.
    ASSERT_TRUE(Reach(StartupState::Step::Room));
    EXPECT_EQ(Dealer::instance()->data.name, DealerRecord("webshop@skarvo.example")["name"]);
    EXPECT_FALSE(DealerSplash::instance()->visible());
}

TEST_F(StartupFlowTest, UnknownDealerOpensTheLoginAgainWithTheReason) {
    StartDealerLogin("nobody@nowhere.example", true);
    // This step was also current before the address was sent, so the visible message and the log
    // warning are what show that the login was tried and refused.
    ASSERT_TRUE(Reach(StartupState::Step::DealerLogin));
    auto* error = world.FindObjectOfType<DealerLogin>(true)->errorMessage.get();
    EXPECT_TRUE(error->enabled());
    EXPECT_FALSE(error->text().empty());
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "Dealer login failed: "));
}

TEST_F(StartupFlowTest, ServiceGoneMidDownloadShowsTheErrorAndRetryRecovers) {
    StoredSettings::SetInt(LoadingScreen::kCountryKey, 1);
    AddInterface();
    // The service goes away once the first data set has arrived.
    ASSERT_TRUE(ServiceSession::Pump(world, [&] {
        // The condition itself stops the service, between two frames, at the first progress above
        // 0. Returning true ends the wait, so this happens once.
        LoadingScreen* l = LoadingScreen::instance();
        if (!l || l->progress() <= 0) return false;
        service.Stop();
        return true;
    }));
    ASSERT_TRUE(Reach(StartupState::Step::Error));
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "Start-up download failed: "));
    std::string error;
    // The service returns on the same port, so the address in the app's settings still holds for
    // the retry. The stored country is still there too, which is why the flow goes on to the
    // splash.
    ASSERT_TRUE(service.Restart(error)) << error;
    Click("LoadingScreen/Card/Retry");
    ASSERT_TRUE(Reach(StartupState::Step::Splash));
}

}  // namespace
