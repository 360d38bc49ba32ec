/*
 * Checks how ServerDataDownloader runs a list of data sets, one by one or all at once, and what it
 * raises and logs when some of them fail. The sets here do no network work: they keep the
 * callbacks they are given, and the test later plays the answer by calling Succeed or Fail. What
 * the downloader does in response lands in two lists, the names of started sets and the raised
 * events, which the tests compare in order. The fixture's Make has to run first, as it creates the
 * sets and starts the first run.
 */
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/server/ServerDataDownloader.h"
#include "data/server/ServerDataObject.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace Ombrix::ServerUtilities;

namespace {

// A data set the test finishes by hand.
class ManualSet : public ServerDataObject {
    SKARVO_TYPE(ManualSet, ServerDataObject)

public:
    // Points to the fixture's list of started names; null leaves the start unrecorded.
    std::vector<std::string>* started = nullptr;
    FailCallback fail;
    SuccessCallback succeed;
    ProgressCallback progress;

    std::string url() const override { return "manual"; }
    void Clear() override {}
    using ServerDataObject::Download;
    // Only stores the callbacks and marks the set as running; nothing is reported until the test
    // asks for it. A second call overwrites the stored callbacks with those of the new run.
    void Download(FailCallback onFail, SuccessCallback onSuccess, ProgressCallback onProgress) override {
        SetDownloading(true);
        SetDownloaded(false);
        fail = std::move(onFail);
        succeed = std::move(onSuccess);
        progress = std::move(onProgress);
        if (started) started->push_back(name);
    }
    void Succeed() {
        // The flags change before the callback, because the downloader may start the next set or
        // end the run inside that call.
        SetDownloading(false);
        SetDownloaded(true);
        succeed();
    }
    void Fail(const std::string& e) {
        SetDownloading(false);
        // The callback stays stored afterwards, so a test can report the same failure twice.
        fail(e);
    }
};
SKARVO_DEFINE_TYPE(ManualSet)

class DownloaderTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    std::vector<std::string> started;
    std::vector<std::string> events;
    std::vector<ManualSet*> sets;
    ServerDataDownloader* downloader = nullptr;

    void Make(int count, bool simultaneous, bool stopOnError) {
        for (int i = 0; i < count; ++i) {
            auto* s = world.assets().Create<ManualSet>("set" + std::to_string(i));
            s->started = &started;
            sets.push_back(s);
        }
        GameObject* go = world.CreateGameObject("Downloader");
        // The object is inactive while the component is set up, so the run cannot start before the
        // list, the flags and the listeners are in place.
        go->SetActive(false);
        downloader = go->AddComponent<ServerDataDownloader>();
        for (auto* s : sets) downloader->serverDataObjects.push_back(s);
        downloader->downloadSimultaneusly = simultaneous;
        downloader->stopOnError = stopOnError;
        downloader->onSuccess.AddListener([this] { events.push_back("success"); });
        downloader->onError.AddListener([this](std::string e) { events.push_back("error:" + e); });
        downloader->onProgress.AddListener([this](float p) { events.push_back("progress:" + std::to_string(p)); });
        go->SetActive(true);
        world.Tick();  // starts: downloadOnStart
    }
};

TEST_F(DownloaderTest, OneByOneStopsAtTheFirstFailure) {
    Make(3, false, true);
    EXPECT_EQ(ServerDataDownloader::instance(), downloader);
    EXPECT_EQ(started, std::vector<std::string>{"set0"});
    // The next set starts inside this call, without a tick in between.
    sets[0]->Succeed();
    EXPECT_EQ(started, (std::vector<std::string>{"set0", "set1"}));
    sets[1]->Fail("Unknown dealer");
    // The whole list is compared, so this also shows that no success was raised for the finished
    // first set.
    EXPECT_EQ(events, std::vector<std::string>{"error:Unknown dealer"});
    EXPECT_EQ(started.size(), 2u);  // the third set is never requested
    EXPECT_FALSE(downloader->busy());
    EXPECT_TRUE(log.lines().empty());
    downloader->Download();  // a new run may start
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(started.back(), "set0");
}

TEST_F(DownloaderTest, OneByOneGoesOnAfterAFailureWhenAsked) {
    Make(3, false, false);
    sets[0]->Succeed();
    sets[1]->Fail("denied");
    EXPECT_EQ(started, (std::vector<std::string>{"set0", "set1", "set2"}));
    // The last set succeeds, yet the run as a whole counts as failed: no success event, and the
    // closing log line is a warning.
    sets[2]->Succeed();
    EXPECT_EQ(events, std::vector<std::string>{"error:denied"});
    EXPECT_TRUE(log.HasWarning("Download finished with errors"));
    EXPECT_FALSE(downloader->busy());
}

TEST_F(DownloaderTest, ProgressAveragesOverAllSetsAndSuccessIsRaisedOnce) {
    Make(4, false, true);
    sets[0]->progress(0.5f);
    sets[0]->progress(1.0f);
    sets[0]->Succeed();
    sets[1]->progress(0.5f);
    // The first set counts as 1, the second as 0.5 and the two waiting ones as 0, so the average
    // is 1.5 / 4 = 0.375.
    EXPECT_EQ(events.back(), "progress:" + std::to_string(0.375f));
    downloader->Download();  // running: ignored
    EXPECT_EQ(started.size(), 2u);
    sets[1]->Succeed();
    sets[2]->Succeed();
    sets[3]->Succeed();
    EXPECT_EQ(std::count(events.begin(), events.end(), "success"), 1);
    EXPECT_TRUE(log.Has(Log::Level::Info, "<color=lightblue>Downloads finished without errors</color>"));
}

TEST_F(DownloaderTest, SimultaneousRunEndsWhenEverySetHasReported) {
    Make(3, true, false);
    EXPECT_EQ(started, (std::vector<std::string>{"set0", "set1", "set2"}));
    // Answers come in a different order from the starts; the run stays busy until the third one,
    // whichever set that is.
    sets[2]->Succeed();
    sets[0]->Fail("offline");
    EXPECT_TRUE(downloader->busy());
    sets[1]->Succeed();
    EXPECT_FALSE(downloader->busy());
    EXPECT_EQ(events, std::vector<std::string>{"error:offline"});
    EXPECT_TRUE(log.HasWarning("Download finished with errors"));

    log.Clear();
    events.clear();
    // The failure of the first run must not carry over: three successes now give exactly one
    // success event.
    downloader->Download();
    for (auto* s : sets) s->Succeed();
    EXPECT_EQ(events, std::vector<std::string>{"success"});
}

// The run stops at the first failure, yet every failing set raises onError
// once; successes after the stop, and answers of an earlier run, raise nothing.
TEST_F(DownloaderTest, SimultaneousStopOnErrorReportsEachFailingSet) {
    Make(3, true, true);
    sets[0]->Fail("offline");
    EXPECT_FALSE(downloader->busy());
    sets[1]->Succeed();
    sets[2]->Fail("denied");
    // The repeated failure of the same set adds no second event.
    sets[2]->Fail("denied");
    EXPECT_EQ(events, (std::vector<std::string>{"error:offline", "error:denied"}));
    EXPECT_TRUE(log.lines().empty());

    events.clear();
    // Copied because the next Download replaces the callback stored in the set. The stale call
    // must neither raise an event nor count as this set's report, or the real failure after it
    // would be dropped.
    FailCallback stale = sets[1]->fail;
    downloader->Download();
    stale("stale");
    sets[1]->Fail("late");
    EXPECT_EQ(events, std::vector<std::string>{"error:late"});
}

TEST_F(DownloaderTest, ADestroyedDownloaderIgnoresAnswers) {
    Make(1, false, true);
    world.Destroy(downloader->gameObject());
    world.Tick();
    // The set comes from the asset store and not from the destroyed object, so it still holds the
    // callbacks.
    sets[0]->Succeed();  // must not reach the destroyed component
    EXPECT_TRUE(events.empty());
}

TEST(DownloaderEdge, MissingSetsAndEmptyListsFinish) {
    World world;
    LogCapture log;
    GameObject* go = world.CreateGameObject("Downloader");
    auto* d = go->AddComponent<ServerDataDownloader>();
    d->downloadOnStart = false;
    int success = 0;
    std::vector<std::string> errors;
    d->onSuccess.AddListener([&] { ++success; });
    d->onError.AddListener([&](std::string e) { errors.push_back(e); });
    // With no sets there is nothing to wait for, so success is raised within the call itself.
    d->DownloadSimultaneusly();
    EXPECT_EQ(success, 1);
    d->serverDataObjects.push_back(nullptr);
    d->DownloadOneByOne();
    // A null entry is reported as an error naming its position and the game object, and the run
    // still ends.
    EXPECT_EQ(errors, std::vector<std::string>{"No data set at position 0 of Downloader"});
    EXPECT_FALSE(d->busy());
}

}  // namespace
