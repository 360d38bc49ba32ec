/*
 * Runs downloads of a language list against answers that are malformed, refused, oversized or
 * merely unusual, and checks which callback fires, what is logged and what stays in the object. A
 * test registers an answer with FakeService, or points the service address at a closed port, then
 * starts a download and ticks the World until a result is reported. The first test loads a good
 * list before the bad one, so it can show that a failure leaves the earlier data in place.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "DataTestSupport.h"
#include "data/server/Extensions.h"
#include "data/server/Languages.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"

using namespace Ombrix::ServerUtilities;

namespace {

const char* const kGood = R"({"success": true, "status": "OK", "language": [{"name": "Dansk", "ID": 1}]})";

struct Outcome {
    bool failed = false;
    bool succeeded = false;
    std::string error;
};

// Downloads `set` and ticks until it reports.
Outcome Download(World& world, ServerDataObject& set) {
    // Both callbacks write into this local by reference, so the function does the ticking itself
    // and returns a copy once one of them has reported.
    Outcome o;
    set.Download([&](const std::string& e) { o.failed = true; o.error = e; }, [&] { o.succeeded = true; });
    // These hold before the first tick: the call only starts the request. A set that was
    // downloaded earlier stops counting as downloaded as soon as a new download begins.
    EXPECT_TRUE(set.IsDownloading());
    EXPECT_FALSE(set.IsDownloaded());
    TickUntil(world, [&] { return o.failed || o.succeeded; });
    return o;
}

struct BadAnswer {
    const char* name;
    long status;
    std::string body;
    std::string error;        // what onFail receives
    bool logsBody;            // a warning with the full body
    // The expected warning is "Request error: ", this text, a line break and the body. It may be
    // empty even when logsBody is true, as in the row without a success member.
    std::string warningHead;  // its first line
};

TEST(RequestValidationTest, BadAnswersFailAndLeaveThePreviousRecord) {
    const std::string envelope = "WebResponsMsg not found in JSON result";
    // Sizes are chosen to pass a limit by a known amount. 9 << 20 is 9,437,184 spaces, more than
    // the 8,388,608 bytes allowed, and leading blanks are valid JSON, so only the size can refuse
    // that row. In the last row the outer object is one level and the 256 arrays make it 257.
    const BadAnswer cases[] = {
        {"not JSON", 200, "<html>Service unavailable</html>", envelope, true, envelope},
        {"empty body", 200, "", envelope, true, envelope},
        {"not an object", 200, "[1, 2, 3]", envelope, true, envelope},
        {"truncated", 200, R"({"success": true, "status": "OK", "language": [{"name": "Dan)", envelope, true, envelope},
        {"no success member", 200, R"({"language": []})", "", true, ""},
        {"refused", 200, R"({"success": false, "status": "denied"})", "denied", true, "denied"},
        {"wrong member type", 200, R"({"success": true, "status": "OK", "language": [{"name": "X", "ID": "abc"}]})",
         "The answer could not be read: language[0].ID: expected integer, got \"abc\"", true,
         "The answer could not be read: language[0].ID: expected integer, got \"abc\""},
        {"HTTP error status", 500, R"({"success": false, "status": "Internal error"})",
         "HTTP/1.1 500 Internal Server Error", false, ""},
        {"several megabytes", 200, std::string(9u << 20, ' ') + kGood, "Answer too large (more than 8388608 bytes)",
         false, ""},
        // Nesting is refused before anything walks the document.
        {"100,000 levels deep", 200, std::string(100000, '[') + std::string(100000, ']'), envelope, true, envelope},
        {"payload 257 levels deep", 200,
         R"({"success": true, "status": "OK", "language": )" + std::string(256, '[') + std::string(256, ']') + "}",
         envelope, true, envelope},
    };
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        FakeService service;
        // Captured by reference, so the same route serves the good list first and the bad answer
        // once this is switched.
        bool bad = false;
        service.On("/app/getLanguages.aspx", [&](const HttpRequest&) {
            return bad ? HttpResponse::Status(c.status, c.body) : HttpResponse::Ok(kGood);
        });
        auto* languages = world.assets().Create<Languages>("languages");
        ASSERT_TRUE(Download(world, *languages).succeeded);
        ASSERT_TRUE(languages->IsDownloaded());

        bad = true;
        // Created after the good download, so that only the failing one is judged.
        LogCapture log;
        Outcome o = Download(world, *languages);
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.error, c.error);
        // The flag and the data are separate: the set no longer counts as downloaded, yet the old
        // entry is still readable.
        EXPECT_FALSE(languages->IsDownloaded());
        EXPECT_FALSE(languages->IsDownloading());
        ASSERT_EQ(languages->data.language.size(), 1u);
        EXPECT_EQ(languages->data.language[0].name, "Dansk");
        if (c.logsBody)
            EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Request error: " + c.warningHead + "\n" + c.body});
        else
            EXPECT_TRUE(log.Warnings().empty());
    }
}

TEST(RequestValidationTest, UnknownAndNullMembersAreTolerated) {
    World world;
    FakeService service;
    // "extra" and "code" have no counterpart and are ignored. A null name reads as the empty
    // string, and an entry without a name is accepted too.
    service.OnJson("/app/getLanguages.aspx",
                   R"({"success": true, "status": "OK", "extra": {"a": 1},
                       "language": [{"name": null, "ID": 2, "code": "en"}, {"ID": 3}]})");
    auto* languages = world.assets().Create<Languages>("languages");
    LogCapture log;
    ASSERT_TRUE(Download(world, *languages).succeeded);
    ASSERT_EQ(languages->data.language.size(), 2u);
    EXPECT_EQ(languages->data.language[0].name, "");
    EXPECT_EQ(languages->data.language[0].ID, 2);
    EXPECT_EQ(languages->data.language[1].ID, 3);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST(RequestValidationTest, ARefusedConnectionReachesOnFailWithoutALogLine) {
    Settings::App().Set("serviceBaseAddress", "http://127.0.0.1:" + std::to_string(ClosedPort()));

    World world;
    auto* languages = world.assets().Create<Languages>("languages");
    LogCapture log;
    Outcome o;
    languages->Download([&](const std::string& e) { o.failed = true; o.error = e; }, [&] { o.succeeded = true; });
    // Waits on a real socket, so it sleeps between ticks; 10,000 rounds of at least 1 ms give the
    // refusal ten seconds or more to arrive.
    for (int i = 0; i < 10000 && !o.failed && !o.succeeded; ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Removed before the checks, because the application settings outlive this test.
    Settings::App().Remove("serviceBaseAddress");
    EXPECT_TRUE(o.failed);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(o.error.find("onnect"), std::string::npos) << o.error;
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_FALSE(languages->IsDownloading());
}

TEST(RequestValidationTest, DownloadWithFinishFlagLogsTheFailure) {
    World world;
    FakeService service;
    service.OnJson("/app/getLanguages.aspx", R"({"success": false, "status": "denied"})");
    auto* languages = world.assets().Create<Languages>("languages");
    LogCapture log;
    // Three states: -1 until the callback runs, then 0 for false or 1 for true.
    int result = -1;
    languages->Download([&](bool ok) { result = ok; });
    TickUntil(world, [&] { return result != -1; });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(log.HasWarning("denied"));
}

}  // namespace
