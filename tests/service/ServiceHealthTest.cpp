// Health and metrics: what an operator's probes and scrapers read, and the
// database file vanishing under a running service.
#include "RunningService.h"

#include "platform/system/Base64Encoding.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The explicit length 11 keeps the zero bytes of the header; a string built from the bare literal
// would end at the first of them, after four bytes.
const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(200, '\x7f') + "\xFF\xD9";

// The token is computed from the same address that goes out as tokenID, so the signature matches
// whatever address is passed. That lets a malformed address reach the checks that come after the
// token.
Fields SaveForm(const std::string& email) {
    return {{"tokenID", email},
            {"token", ServiceClient::Md5Token(email, ServiceDefaults::salt)},
            {"sceneData", "{\"seriesID\":1,\"products\":[]}"},
            {"tekst", "Hej"},
            {"image", Base64Encoding::Encode(jpeg)},
            {"email", email}};
}

// The value of one sample line of the exposition text, or -1.
long long Sample(const std::string& text, const std::string& name) {
    // The line feed in front ties the name to the start of a line, so "# TYPE name counter" does
    // not match. The space behind it keeps a name from matching a longer one. A sample on the very
    // first line of the text would not be found.
    const std::string line = "\n" + name + " ";
    size_t at = text.find(line);
    if (at == std::string::npos) return -1;
    // stoll stops at the first character that is not a digit, so a value of 0.25 would come back
    // as 0. Use this for whole-number samples only.
    return std::stoll(text.substr(at + line.size()));
}

// Asks up to 100 times with 50 ms between, so about five seconds plus the requests themselves. The
// last value is returned even when it never matched, so the caller's expectation prints what the
// service really reported. Each turn scrapes afresh, since an old text cannot change.
long long WaitForSample(const ServiceClient& client, const std::string& name, long long expected) {
    long long value = -1;
    for (int i = 0; i < 100; ++i) {
        value = Sample(client.Get("/metrics").body, name);
        if (value == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return value;
}

}  // namespace

using ServiceHealth = RunningService;

TEST_F(ServiceHealth, HealthyServiceCountsRequestsSavesAndMails) {
    auto health = client->Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_TRUE(health.success()) << health.body;
    EXPECT_EQ(health.json["database"], "writable");
    EXPECT_EQ(health.json["outbox"], "writable");
    EXPECT_EQ(health.json["pendingMails"], 0);

    // These three requests are the 3 expected below from the total, the duration count and the
    // bucket alike.
    for (int i = 0; i < 3; ++i)
        client->Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "1"}}));
    ASSERT_TRUE(client->Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com")).success());
    // A refused save must raise the refused counter and leave skarvo_saves_total at 1.
    EXPECT_FALSE(client->Post("/app/SaveAndSandScene.aspx", SaveForm("not-an-address")).success());
    client->Get("/no-such-file");

    // This scrape comes after all the requests it has to account for; the exact counts below hold
    // for this one text.
    auto metrics = client->Get("/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.contentType.rfind("text/plain; version=0.0.4", 0), 0u) << metrics.contentType;
    const std::string& text = metrics.body;
    EXPECT_EQ(Sample(text, "skarvo_requests_total{endpoint=\"getPricelist\"}"), 3);
    EXPECT_EQ(Sample(text, "skarvo_request_duration_seconds_count{endpoint=\"getPricelist\"}"), 3);
    // Histogram buckets are cumulative, so the +Inf bucket has to equal the duration count.
    EXPECT_EQ(Sample(text, "skarvo_request_duration_seconds_bucket{endpoint=\"getPricelist\",le=\"+Inf\"}"), 3);
    EXPECT_EQ(Sample(text, "skarvo_requests_total{endpoint=\"health\"}"), 1);
    EXPECT_EQ(Sample(text, "skarvo_saves_total"), 1);
    EXPECT_EQ(Sample(text, "skarvo_saves_refused_total"), 1);
    EXPECT_EQ(Sample(text, "skarvo_http_refusals_total{code=\"404\"}"), 1);
    EXPECT_EQ(Sample(text, "skarvo_healthy"), 1);
    // The mail leaves after the save has been answered, so the text scraped above may still lack
    // it; fresh scrapes are polled instead.
    EXPECT_EQ(WaitForSample(*client, "skarvo_mails_sent_total", 1), 1);
    EXPECT_EQ(Sample(client->Get("/metrics").body, "skarvo_mails_failed_total"), 0);
    // The pending count is the database's as last read (four times a second).
    EXPECT_EQ(WaitForSample(*client, "skarvo_pending_mails", 0), 0);

    // Every sample line is "name{labels} number" and every family is typed.
    std::regex sampleLine(R"(^[a-z_]+(\{[a-zA-Z_]+="[^"]*"(,[a-zA-Z_]+="[^"]*")*\})? -?[0-9.e+-]+$)");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // rfind with position 0 can only match at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) continue;
        EXPECT_TRUE(std::regex_match(line, sampleLine)) << line;
    }
}

TEST_F(ServiceHealth, DeletedDatabaseTurnsHealthRedAndSavesFailClearly) {
    // One good save first shows that the database worked, so the failures below come from the
    // removal.
    ASSERT_TRUE(client->Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com")).success());
    // On POSIX a process can go on writing to a file it holds open after the name is gone. Such a
    // save would seem to succeed and be lost, so the service has to notice the missing file
    // itself.
    fs::remove(service->DatabasePath());

    auto health = client->Get("/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_FALSE(health.success());
    EXPECT_EQ(health.statusText(), "Database not writable");
    EXPECT_EQ(health.json["database"], "failing");

    auto save = client->Post("/app/SaveAndSandScene.aspx", SaveForm("bo@example.com"));
    // The HTTP status stays 200 for a failed save; the failure is told in the body. Without a
    // sceneID there, a client has no id to take for a stored scene.
    EXPECT_EQ(save.status, 200);
    EXPECT_FALSE(save.success());
    EXPECT_EQ(save.statusText(), "Storage failure");
    EXPECT_FALSE(save.json.contains("sceneID"));
    EXPECT_NE(service->Log().find("service.db is gone"), std::string::npos) << service->Log();
    auto metrics = client->Get("/metrics").body;
    EXPECT_EQ(Sample(metrics, "skarvo_healthy"), 0);
    // Only the second save counts as a storage failure; the one before the removal went through.
    EXPECT_EQ(Sample(metrics, "skarvo_storage_failures_total{endpoint=\"SaveAndSandScene\"}"), 1);
}

TEST_F(ServiceHealth, MissingOutboxFolderIsRecreatedAndAnUnwritableOneIsRed) {
    fs::remove_all(service->OutboxPath());
    // A single health request is enough to bring the folder back, as the next check shows.
    EXPECT_EQ(client->Get("/health").status, 200);
    EXPECT_TRUE(fs::is_directory(service->OutboxPath()));
    // A plain file where the folder should be cannot take mails.
    fs::remove_all(service->OutboxPath());
    { std::ofstream(service->OutboxPath()) << "x"; }
    // Asked once and without polling: the very first answer after the change has to be red.
    auto health = client->Get("/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.statusText(), "Outbox not writable");
    EXPECT_EQ(health.json["outbox"], "failing");
}

TEST(ServiceStart, ANewDatabaseIsAnnouncedWithItsPathOnlyOnce) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start()) << service.Log();
    const std::string line = "creating a new database for the service at " + service.DatabasePath();
    EXPECT_NE(service.Log().find(line), std::string::npos) << service.Log();
    // The first process is stopped before another is started on the same folder and database.
    service.Stop();
    ServiceProcess again(nlohmann::json::object(), service.folder());
    ASSERT_TRUE(again.Start()) << again.Log();
    // Both runs log to the same file: the second one adds no such line.
    const std::string log = again.Log();
    // The first and the last occurrence are at the same place only if the line occurs no more than
    // once, and the check before the restart has shown that it occurs.
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

namespace {

// Another session holding the tables the service writes (and, on PostgreSQL,
// reads), as a long migration or a stuck transaction would.
class HeldLock {
public:
    explicit HeldLock(const std::string& databasePath) {
        if (databasePath.rfind("postgresql://", 0) == 0) {
            _pg = std::make_unique<PgDatabase>(databasePath);
            _pg->Execute("BEGIN");
            // ACCESS EXCLUSIVE conflicts with every other lock mode, including the one a plain
            // SELECT takes, so readers wait too.
            _pg->Execute("LOCK TABLE meta, scenes, mails IN ACCESS EXCLUSIVE MODE");
        } else {
            _sqlite = std::make_unique<SqliteDatabase>(databasePath, false);
            // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
            // statement that needs it.
            _sqlite->Execute("BEGIN EXCLUSIVE");
        }
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early. Nothing was
    // written, so the rollback only gives the locks back.
    ~HeldLock() {
        if (_pg) _pg->Execute("ROLLBACK");
        if (_sqlite) _sqlite->Execute("ROLLBACK");
    }

private:
    // Exactly one of the two pointers is set after construction, and the destructor rolls back
    // through that one.
    std::unique_ptr<PgDatabase> _pg;
    std::unique_ptr<SqliteDatabase> _sqlite;
};

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Health until it answers `status`, within the deadline; the last answer.
ServiceClient::Reply WaitForHealth(const ServiceClient& client, int status, int deadlineMs) {
    const auto start = std::chrono::steady_clock::now();
    auto health = client.Get("/health");
    // The deadline is looked at between requests, so a slow last request can run past it. Health
    // is asked at least once.
    while (health.status != status && ElapsedMs(start) < deadlineMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        health = client.Get("/health");
    }
    return health;
}

}  // namespace

TEST(ServiceStall, AHeldDatabaseKeepsCachedReadsAnsweredRefusesSavesInTimeAndTurnsHealthRed) {
    // The one-second deadline sets the scale for the limits below: 500 ms is half of it, 2500 ms
    // leaves room beyond it.
    ServiceProcess service(nlohmann::json{{"databaseTimeoutSeconds", 1}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    const auto pricelist = [&] {
        return client.Post("/app/getPricelist.aspx",
                           ServiceClient::GuidSigned(ServiceDefaults::salt, {{"countryID", "1"}}));
    };
    // Puts the price list in the cache before the lock is taken; the reads under the lock depend
    // on it.
    ASSERT_TRUE(pricelist().success());
    {
        HeldLock lock(service.DatabasePath());
        const auto locked = std::chrono::steady_clock::now();
        // Cached answers do not wait for the database (its deadline is a second).
        int64_t slowestRead = 0;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(pricelist().success());
            // The slowest of the five is kept, since an average could hide one read that waited.
            slowestRead = std::max(slowestRead, ElapsedMs(start));
        }
        EXPECT_LT(slowestRead, 500);
        // A save is refused, not stored, by its deadline.
        const auto start = std::chrono::steady_clock::now();
        auto save = client.Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com"));
        const int64_t saveMs = ElapsedMs(start);
        EXPECT_LT(saveMs, 2500);
        EXPECT_FALSE(save.success()) << save.body;
        EXPECT_FALSE(save.json.contains("sceneID"));

        auto health = WaitForHealth(client, 503, 2000);
        // Counted from the lock, so it includes the five reads and the refused save.
        const int64_t redMs = ElapsedMs(locked);
        EXPECT_EQ(health.status, 503) << health.body;
        EXPECT_EQ(health.json["database"], "failing");
        const auto probe = std::chrono::steady_clock::now();
        // Once health is red, a probe has to answer quickly although the lock is still held.
        EXPECT_EQ(client.Get("/health").status, 503);
        const int64_t healthMs = ElapsedMs(probe);
        EXPECT_LT(healthMs, 500);
        std::cout << "held database: cached read " << slowestRead << " ms at most, save refused in " << saveMs
                  << " ms, health red " << redMs << " ms after the lock (" << health.statusText() << "), a probe "
                  << healthMs << " ms\n";
        EXPECT_EQ(Sample(client.Get("/metrics").body, "skarvo_healthy"), 0);
    }
    // Leaving the block released the lock. Health has to recover without a restart, and saves have
    // to work again.
    EXPECT_EQ(WaitForHealth(client, 200, 3000).status, 200);
    EXPECT_TRUE(client.Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com")).success());
}
