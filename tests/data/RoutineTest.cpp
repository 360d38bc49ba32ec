/*
 * Exercises coroutines that a RoutineHost starts and the World's frame loop resumes. The small
 * routines at the top write to journals, counters and flags owned by the tests, which shows when a
 * step ran and when a routine's locals were destroyed. The tests cover waiting, stopping, losing
 * the host and throwing. The last one covers requests started without a host, which run on a
 * RoutineRunner found in the scene.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/server/Extensions.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Routine.h"
#include "platform/scene/RoutineHost.h"
#include "platform/scene/World.h"

using Ombrix::ServerUtilities::Extensions;
using Ombrix::ServerUtilities::RoutineRunner;

namespace {

// A local of a coroutine lives in its frame, so this destructor sets the flag when the frame is
// torn down, even if the body never reaches its end.
struct Sentinel {
    bool* released;
    ~Sentinel() { *released = true; }
};

// The frame keeps only copies of the pointers; the journal and the world must outlive the routine.
Routine Steps(std::vector<std::string>* journal, World* world) {
    journal->push_back("first@" + std::to_string(world->frameCount()));
    co_await Wait::NextFrame();
    journal->push_back("next@" + std::to_string(world->frameCount()));
    co_await Wait::Seconds(0.25f);
    journal->push_back("seconds@" + std::to_string(world->frameCount()));
}

Routine WaitFor(RoutineHandle other, std::vector<std::string>* journal) {
    co_await Wait::ForRoutine(other);
    journal->push_back("after-other");
}

Routine Forever(bool* released, int* steps) {
    Sentinel s{released};
    while (true) {
        // Counts before waiting, so the start already gives 1 and a resumed frame adds one more.
        ++*steps;
        co_await Wait::NextFrame();
    }
}

Routine Throws() {
    // Waits first so that the exception comes out of a frame step and not out of StartRoutine.
    co_await Wait::NextFrame();
    throw std::runtime_error("boom");
}

Routine UnloadsScene(World* world, bool* released, bool* after) {
    Sentinel s{released};
    co_await Wait::NextFrame();
    world->UnloadScene();  // destroys the host this routine runs on
    *after = true;
    co_await Wait::NextFrame();
    *after = false;  // never reached
}

class RoutineTest : public ::testing::Test {
protected:
    World world;
    // The initialiser uses world, so world has to be declared before it. The pointer does not own
    // the component.
    RoutineHost* host = world.CreateGameObject("host")->AddComponent<RoutineHost>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceLaterStepsFromTheFrameLoop) {
    std::vector<std::string> journal;
    RoutineHandle h = host->StartRoutine(Steps(&journal, &world));
    EXPECT_EQ(journal, std::vector<std::string>{"first@0"});
    RoutineHandle waiter = host->StartRoutine(WaitFor(h, &journal));
    // The timed wait ends on the fourth tick; the fifth leaves room for the routine that waits for
    // it.
    for (int i = 0; i < 5; ++i)
        world.Tick(0.1f);
    // Game time 0.1 at frame 1; 0.25 s later is frame 4 (0.4 >= 0.35).
    EXPECT_EQ(journal, (std::vector<std::string>{"first@0", "next@1", "seconds@4", "after-other"}));
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(host->runningCount(), 0u);
}

TEST_F(RoutineTest, StoppingOrDestroyingTheHostReleasesTheRoutine) {
    bool released = false;
    int steps = 0;
    RoutineHandle h = host->StartRoutine(Forever(&released, &steps));
    world.Tick();
    EXPECT_EQ(steps, 2);
    h.Stop();
    // The release is checked after a tick, so the test does not depend on Stop freeing the frame
    // at once.
    world.Tick();
    EXPECT_TRUE(released);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(steps, 2);

    bool released2 = false;
    RoutineHandle h2 = host->StartRoutine(Forever(&released2, &steps));
    world.Destroy(host->gameObject());
    world.Tick();
    EXPECT_TRUE(released2);
    EXPECT_TRUE(h2.IsDone());
    world.Tick();  // nothing left to step
}

TEST_F(RoutineTest, AFailingRoutineEndsWithAnErrorLine) {
    LogCapture log;
    RoutineHandle h = host->StartRoutine(Throws());
    world.Tick();
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(log.Has(Log::Level::Error, "Routine failed: boom"));
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnHost) {
    bool released = false, after = false;
    RoutineHandle h = host->StartRoutine(UnloadsScene(&world, &released, &after));
    world.Tick();
    EXPECT_TRUE(after);  // the step that unloaded the scene finished normally
    EXPECT_TRUE(released);
    EXPECT_TRUE(h.IsDone());
    // Were the routine resumed once more, it would set after back to false.
    TickFrames(world, 3);
    EXPECT_TRUE(after);
}

TEST_F(RoutineTest, RequestRoutinesRunOnARunnerMadeAgainAfterASceneChange) {
    FakeService service;
    service.OnJson("/a", R"({"success": true, "status": "OK"})");
    int succeeded = 0;
    Extensions::Request(nullptr, "http://127.0.0.1/a", {}, [&] {
        ++succeeded;
    });
    // The runner exists as soon as Request returns, before any tick.
    auto runners = world.FindObjectsOfType<RoutineRunner>();
    ASSERT_EQ(runners.size(), 1u);
    // A Ref tests false once its object is destroyed, which is checked after the unload.
    Ref<GameObject> first = runners[0]->gameObject();
    EXPECT_EQ(first->name, "RoutineRunner");
    ASSERT_TRUE(TickUntil(world, [&] {
        return succeeded == 1;
    }));

    // A scene change takes the runner and its routines along.
    Extensions::Request(nullptr, "http://127.0.0.1/a", {}, [&] {
        ++succeeded;
    });
    // No tick has run since the second request, so it is still pending when its runner goes. Its
    // callback must stay silent, and the count goes from 1 to 2 only through the third request.
    world.UnloadScene();
    EXPECT_FALSE(first);
    TickFrames(world, 5);
    EXPECT_EQ(succeeded, 1);
    Extensions::Request(nullptr, "http://127.0.0.1/a", {}, [&] {
        ++succeeded;
    });
    runners = world.FindObjectsOfType<RoutineRunner>();
    ASSERT_EQ(runners.size(), 1u);
    ASSERT_TRUE(TickUntil(world, [&] {
        return succeeded == 2;
    }));
    // The abandoned request of the destroyed runner was dropped, not kept.
    EXPECT_EQ(HttpClient::Current().inFlight(), 0u);
}

}  // namespace
