/*
 * Checks how a loader waits for the host page to deliver a scene id and a dealer id, and how each
 * kind of answer ends that wait. A test starts LoadFromWeb with a callback, then delivers an
 * operation by object name through HostPage, as the page would. The ids are static and so shared
 * between loaders, while the answered state belongs to one loader, which is why the order of
 * waiting and sending is varied.
 */
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/scene/ExternalSceneIDLoader.h"
#include "data/text/DVarContainer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/World.h"
#include "platform/ui/UILabel.h"

namespace {

class ExternalSceneIDLoaderTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    // The object's name is the address that HostPage::Deliver uses, so it must match the one in
    // Send.
    ExternalSceneIDLoader* loader = world.CreateGameObject("ExternalSceneIDLoader")->AddComponent<ExternalSceneIDLoader>();
    int finished = 0;

    void Wait() { loader->LoadFromWeb([this] { ++finished; }); }
    void Send(const std::string& operation, const std::string& argument) {
        // A failed ASSERT leaves just this helper; the test itself runs on.
        ASSERT_TRUE(HostPage::Deliver("ExternalSceneIDLoader", operation, argument));
    }
};

TEST_F(ExternalSceneIDLoaderTest, AttributePairsSetSceneAndDealer) {
    auto* label = loader->gameObject()->AddComponent<UILabel>();
    loader->downloadLabel = label;
    loader->downloadText = DVarString("LOADING_ATTRIBUTES", "Henter...");
    // A leftover id from before, to show that starting to wait drops it.
    ExternalSceneIDLoader::dealerID = "old@dealer.example";
    Wait();
    EXPECT_TRUE(loader->isBusy());
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "");  // cleared while waiting
    EXPECT_EQ(label->text(), "Henter...");
    log.Clear();  // the missing display text
    // Empty pieces between ampersands are skipped and the unknown key other is ignored silently.
    // The piece a=b=c has two equals signs, so it is reported and skipped without stopping the
    // rest.
    Send("GetAttributes", "&&id=ABC123&&dealer=shop@dealer.example&a=b=c&other=1&");
    EXPECT_EQ(ExternalSceneIDLoader::sceneID, "ABC123");
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "shop@dealer.example");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(loader->isBusy());
    EXPECT_TRUE(log.Has(Log::Level::Info, "Attributes received: &&id=ABC123&&dealer=shop@dealer.example&a=b=c&other=1&"));
    EXPECT_TRUE(log.Has(Log::Level::Info, "found id ABC123"));
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Can't parse param a=b=c"});

    // It waits only once; a late timeout changes nothing.
    Wait();
    EXPECT_EQ(finished, 2);
    log.Clear();
    Send("GetAttributesTimeout", "3");
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(ExternalSceneIDLoader::sceneID, "ABC123");
}

TEST_F(ExternalSceneIDLoaderTest, EmptyDealerValueCountsAsReceived) {
    Wait();
    // The key alone makes this an answer with attributes, even though the id stays empty.
    Send("GetAttributes", "dealer=");
    EXPECT_TRUE(loader->receivedAttributes());
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "");
    EXPECT_EQ(finished, 1);
}

// However the page answered, a later wait (the loading screen starting again
// after the country choice) ends at once instead of waiting for good.
TEST_F(ExternalSceneIDLoaderTest, AnAnswerEndsEveryLaterWait) {
    struct Case {
        const char* operation;
        const char* argument;
        bool sentBeforeTheWait;
        bool warns;
    };
    const Case cases[] = {{"GetAttributesTimeout", "-5", false, true},
                          {"GetAttributesTimeout", "0", true, true},
                          {"GetAttributes", "", false, false},
                          {"GetAttributes", "", true, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + "(" + c.argument + ")" + (c.sentBeforeTheWait ? " first" : ""));
        // A loader remembers that it was answered, so each case needs a fresh one under its own
        // name.
        const std::string name = "Page" + std::to_string(++n);
        auto* page = world.CreateGameObject(name)->AddComponent<ExternalSceneIDLoader>();
        auto send = [&] { EXPECT_TRUE(HostPage::Deliver(name, c.operation, c.argument)); };
        int done = 0;
        log.Clear();
        if (c.sentBeforeTheWait) send();
        page->LoadFromWeb([&done] { ++done; });
        if (!c.sentBeforeTheWait) send();
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(page->answered());
        EXPECT_FALSE(page->receivedAttributes());
        // Only the timeout operation warns, whichever number it carries and whether or not a wait
        // had begun.
        EXPECT_EQ(log.Contains(Log::Level::Warning, "failed with message: GetAttributes Timeout"), c.warns);
        // Nothing is sent this time, so the callback must run within the call.
        page->LoadFromWeb([&done] { ++done; });
        EXPECT_EQ(done, 2);
        EXPECT_FALSE(page->isBusy());
    }
}

TEST_F(ExternalSceneIDLoaderTest, DealerErrorsDropTheDealerId) {
    ExternalSceneIDLoader::dealerID = "shop@dealer.example";
    ExternalSceneIDLoader::ClearDealerIfStringContains("Invalid token");
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "shop@dealer.example");
    // The word dealer is found regardless of case; the message before it lacks the word and leaves
    // the id alone.
    ExternalSceneIDLoader::ClearDealerIfStringContains("Unknown DeAlEr");
    EXPECT_EQ(ExternalSceneIDLoader::dealerID, "");
}

}  // namespace
