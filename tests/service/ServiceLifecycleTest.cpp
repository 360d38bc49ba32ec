// Seeding, importing and settings: what survives a restart and what an
// import replaces.
#include "RunningService.h"

#include "service/ServiceSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Reads the table directly, beside the running service. A missing key and an empty value both come
// back as an empty string, so callers that need the key must check for that.
std::string MetaValue(const std::string& databasePath, const std::string& key) {
    return WithDatabase(databasePath, [&](auto& db) {
        auto q = db.Prepare("SELECT value FROM meta WHERE key = ?1");
        q.Bind(1, key);
        return q.Step() ? q.Text(0) : std::string();
    });
}

// The ids keep the order of the answer, so comparing two of these lists compares the order too.
std::vector<std::string> GalleryIds(const ServiceClient& client) {
    auto reply = client.Post("/app/getSceneGallery.aspx",
                             ServiceClient::GuidSigned(ServiceDefaults::salt, {{"dealer", "showroom@skarvo.example"}}));
    std::vector<std::string> ids;
    for (auto& scene : reply.json["scenes"])
        ids.push_back(scene["sceneID"]);
    return ids;
}

// Zero stands for a refused request as well as for an empty list.
size_t PriceRows(const ServiceClient& client, int country) {
    auto reply =
        client.Post("/app/getPricelist.aspx",
                    ServiceClient::GuidSigned(ServiceDefaults::salt, {{"countryID", std::to_string(country)}}));
    return reply.success() ? reply.json["item"].size() : 0;
}

void WriteFile(const fs::path& path, const std::string& text) {
    // An ofstream does not create folders, so the parents have to exist first.
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of the statement, so a process started on
    // the next line reads the whole file.
    std::ofstream(path) << text;
}

}  // namespace

TEST(ServiceLifecycle, SeedsOnceAndKeepsStoredScenesAcrossRestarts) {
    // The test makes the folder itself and hands it to both services, so the database outlives the
    // first one.
    std::string folder = ServiceProcess::MakeTempFolder();
    std::vector<std::string> gallery;
    std::string seeded, savedId;
    {
        ServiceProcess first(nlohmann::json::object(), folder);
        ASSERT_TRUE(first.Start()) << first.Log();
        ServiceClient client(first.port());
        gallery = GalleryIds(client);
        // These three seeded scenes are the base for the count of 4 after the restart.
        ASSERT_EQ(gallery.size(), 3u);
        std::string email = "anna@example.com";
        auto saved =
            client.Post("/app/SaveAndSandScene.aspx", {{"tokenID", email},
                                                       {"token", ServiceClient::Md5Token(email, ServiceDefaults::salt)},
                                                       {"sceneData", "{\"seriesID\":2}"},
                                                       {"tekst", "x"},
                                                       {"image", "/9j/4AAQ"},
                                                       {"email", email}});
        ASSERT_TRUE(saved.success()) << saved.body;
        savedId = saved.json["sceneID"];
        // Remembered for comparison after the restart: a second seeding that wrote a new value
        // here would show up as a difference.
        seeded = MetaValue(first.DatabasePath(), "seeded");
        ASSERT_FALSE(seeded.empty());
    }
    // A second start needs no catalogue: the database is already seeded.
    ServiceProcess second(nlohmann::json{{"catalogueDir", folder + "/no-such-catalogue"}}, folder);
    ASSERT_TRUE(second.Start()) << second.Log();
    ServiceClient client(second.port());
    EXPECT_EQ(MetaValue(second.DatabasePath(), "seeded"), seeded);
    EXPECT_EQ(CountRows(second.DatabasePath(), "countries"), 3);
    // Three seeded gallery scenes plus the one saved above; a repeated seeding that added rows
    // would give more.
    EXPECT_EQ(CountRows(second.DatabasePath(), "scenes"), 4);
    EXPECT_EQ(GalleryIds(client), gallery);
    auto scene = client.Post("/app/getScene.aspx", {{"token", ServiceClient::Md5Token(savedId, ServiceDefaults::salt)},
                                                    {"sceneID", savedId}});
    // value() with a default gives an empty string when the key is absent, so a failed load shows
    // up as a mismatch and not as an exception. The text must come back exactly as it was posted.
    EXPECT_EQ(scene.json.value("sceneData", ""), "{\"seriesID\":2}");
    // The service is stopped before its folder is deleted under it.
    second.Stop();
    fs::remove_all(folder);
}

TEST(ServiceLifecycle, ImportReplacesWhatTheFolderHoldsAllOrNothing) {
    std::string folder = ServiceProcess::MakeTempFolder();
    std::vector<std::string> gallery;
    {
        // This first run leaves behind a seeded database and the config file that the import
        // commands below are pointed at. Its scope ends before the first import runs.
        ServiceProcess seed(nlohmann::json::object(), folder);
        ASSERT_TRUE(seed.Start()) << seed.Log();
        gallery = GalleryIds(ServiceClient(seed.port()));
    }
    const std::string config = folder + "/service.json";
    // This folder holds a price list and nothing else, so the import shows what happens to the
    // kinds of data a folder does not contain.
    fs::path prices = fs::path(folder) / "import";
    WriteFile(
        prices / "pricelists" / "1.json",
        R"({"countryID":1,"items":[{"number":"31161070","name":"V'gmodul; DROP TABLE prices","sap":"","price":2275},
                                         {"number":"70100000","name":"LED-driver","sap":"S-1","price":445}]})");
    EXPECT_EQ(ServiceProcess::RunCommand({"import", "--catalogue", prices.string(), "--config", config}), 0);

    // A price list for a country that does not exist refuses the whole import.
    fs::path broken = fs::path(folder) / "broken";
    // The list for country 1 is valid and empty. If files were applied one by one, it could wipe
    // the two prices imported above before the bad file is met.
    WriteFile(broken / "pricelists" / "1.json", R"({"countryID":1,"items":[]})");
    WriteFile(broken / "pricelists" / "9.json", R"({"countryID":99,"items":[{"number":"1","name":"x","price":1}]})");
    EXPECT_NE(ServiceProcess::RunCommand({"import", "--catalogue", broken.string(), "--config", config}), 0);
    // A folder that is not there has to be an error too, and must not pass for an empty catalogue.
    EXPECT_NE(ServiceProcess::RunCommand(
                  {"import", "--catalogue", (fs::path(folder) / "absent").string(), "--config", config}),
              0);

    // Re-importing the whole demo catalogue keeps the gallery scenes' ids.
    std::string demo = std::string(SKARVO_SOURCE_DIR) + "/content/catalogue";
    // Started only after all three imports, so its answers show the first one applied and no trace
    // of the two that were refused.
    ServiceProcess after(nlohmann::json::object(), folder);
    ASSERT_TRUE(after.Start()) << after.Log();
    ServiceClient client(after.port());
    // The two rows of the first import, still there after the refused ones.
    EXPECT_EQ(PriceRows(client, 1), 2u);
    // The folder had no list for country 2, and its prices are gone: price lists are replaced as a
    // set, not country by country.
    EXPECT_EQ(PriceRows(client, 2), 0u);
    auto dk =
        client.Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(ServiceDefaults::salt, {{"countryID", "1"}}));
    // The quote and the SQL words come back as plain text, so the name was stored as data and
    // never run as a statement.
    EXPECT_EQ(dk.json["item"][0]["name"], "V'gmodul; DROP TABLE prices");
    after.Stop();

    EXPECT_EQ(ServiceProcess::RunCommand({"import", "--catalogue", demo, "--config", config}), 0);
    ServiceProcess again(nlohmann::json::object(), folder);
    ASSERT_TRUE(again.Start()) << again.Log();
    ServiceClient client2(again.port());
    // Country 2 has its prices again, 325 rows from the demo catalogue.
    EXPECT_EQ(PriceRows(client2, 2), 325u);
    // Ids and order equal those of the first seeding, so links to gallery scenes survive an
    // import.
    EXPECT_EQ(GalleryIds(client2), gallery);
    // Still three rows: the import replaced the scenes and did not add copies.
    EXPECT_EQ(CountRows(again.DatabasePath(), "scenes"), 3);
    again.Stop();
    fs::remove_all(folder);
}

TEST(ServiceLifecycle, AtStartPendingMailsAreSentOnceAndStrayTemporaryFilesRemoved) {
    std::string folder = ServiceProcess::MakeTempFolder();
    // This run only serves to create the database and its tables; it is stopped before rows are
    // put in by hand.
    ServiceProcess first(nlohmann::json::object(), folder);
    ASSERT_TRUE(first.Start()) << first.Log();
    first.Stop();
    // As a crash leaves things: two committed mails not yet sent, one of them
    // already written to the outbox, and a half-written file.
    WithDatabase(first.DatabasePath(), [](auto& db) {
        // The two ids differ in their last digit alone, and the file names below follow them.
        for (const char* id : {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa2"}) {
            db.Prepare(
                  "INSERT INTO scenes(id, data, origin, created_at) VALUES(?1, '{}', NULL, '2026-01-02T03:04:05Z')")
                .Bind(1, std::string(id))
                .Run();
            // The message is bound as a blob and already complete, so a later start can deliver it
            // from the row alone.
            db.Prepare(
                  "INSERT INTO mails(scene_id, recipient, transport, created_at, state, message) "
                  "VALUES(?1, 'anna@example.com', 'outbox', '2026-01-02T03:04:05Z', 'pending', ?2)")
                .Bind(1, std::string(id))
                .BindBlob(2, std::string("Subject: scene ") + id + "\r\n\r\nbody\r\n")
                .Run();
        }
    });
    fs::create_directories(first.OutboxPath());
    // The name is the mail's created_at without its separators, then the scene id:
    // 2026-01-02T03:04:05Z becomes 20260102T030405Z. The content differs on purpose from the
    // message in the table, so that overwriting the file would show.
    WriteFile(fs::path(first.OutboxPath()) / "20260102T030405Z-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1.eml", "written before");
    // The second mail got no further than a temporary file, so it has to be written anew from the
    // database.
    WriteFile(fs::path(first.OutboxPath()) / "20260102T030405Z-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa2.tmp", "half");

    ServiceProcess second(nlohmann::json::object(), folder);
    ASSERT_TRUE(second.Start()) << second.Log();
    // Delivery goes on in the background after the start, hence the wait. The mail whose file
    // already existed has to be marked as sent as well.
    EXPECT_EQ(WaitForCount(second.DatabasePath(), "SELECT COUNT(*) FROM mails WHERE state = 'sent'", 2), 2);
    auto files = FilesIn(second.OutboxPath(), ".eml");
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(FilesIn(second.OutboxPath(), ".tmp").empty());
    // The old content is still there, so the mail was recognised by its file name and not written
    // twice.
    EXPECT_EQ(ReadWholeFile(second.OutboxPath() + "/20260102T030405Z-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1.eml"),
              "written before");
    EXPECT_NE(ReadWholeFile(second.OutboxPath() + "/20260102T030405Z-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa2.eml")
                  .find("scene aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa2"),
              std::string::npos);
    second.Stop();
    fs::remove_all(folder);
}

TEST(ServiceSettings, EnvironmentOverridesTheSaltAndBadConfigsStopTheStart) {
    // The child process inherits the environment as it is when Start runs, so the variable has to
    // be set before.
    setenv("SKARVO_SERVICE_SALT", "salt-from-environment", 1);
    ServiceProcess service;
    bool started = service.Start();
    // Cleared before the ASSERT, which may leave the test; otherwise later tests in this process
    // would start their services with this salt.
    unsetenv("SKARVO_SERVICE_SALT");
    ASSERT_TRUE(started) << service.Log();
    ServiceClient client(service.port());
    // The salt from the environment replaces the default one and is not accepted beside it.
    EXPECT_FALSE(client.Post("/app/getCountries.aspx", ServiceClient::GuidSigned(ServiceDefaults::salt)).success());
    EXPECT_TRUE(client.Post("/app/getCountries.aspx", ServiceClient::GuidSigned("salt-from-environment")).success());
    // The salt is a secret, so it must not turn up in the log.
    EXPECT_EQ(service.Log().find("salt-from-environment"), std::string::npos);

    std::string folder = ServiceProcess::MakeTempFolder();
    // One config for each kind of mistake: an unknown key, text where a number belongs, an unknown
    // hash name, line breaks in an address, an unknown database scheme and text that is not JSON.
    // In the raw string \r\n is a JSON escape; the parser turns it into a real line break, which
    // in a mail header would start a Bcc line.
    for (const char* bad : {R"({"sallt":"typo"})", R"({"port":"8470"})", R"({"textHashMethod":"SHA1"})",
                            R"({"mailFrom":"a@b.example\r\nBcc: c@d.example"})",
                            R"({"databaseUrl":"mysql://db.example/skarvo"})", "not json"}) {
        WriteFile(fs::path(folder) / "bad.json", bad);
        // The exact code 2 is expected, so a crash or some other error does not pass for a
        // rejected config.
        EXPECT_EQ(ServiceProcess::RunCommand({"--config", folder + "/bad.json"}), 2) << bad;
    }
    fs::remove_all(folder);
}

TEST(ServiceSettings, APortInUseStopsTheStartWithAClearMessage) {
    ServiceProcess first;
    ASSERT_TRUE(first.Start()) << first.Log();
    // The second service gets the port of the first and nothing else from it, so the port is the
    // only thing they compete for.
    ServiceProcess second(nlohmann::json{{"port", first.port()}});
    EXPECT_FALSE(second.Start());
    // The expected text ends before the system's own reason. That is checked apart, by "in use"
    // alone, since its full wording differs between platforms.
    const std::string expected = "cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": ";
    EXPECT_NE(second.Log().find(expected), std::string::npos) << second.Log();
    EXPECT_NE(second.Log().find("in use"), std::string::npos) << second.Log();
}

// The operator's table of settings and what the service reads agree: each
// documented key is read from the file and from its documented variable.
TEST(ServiceSettings, TheReadmeTableNamesEveryKeyWithItsEnvironmentVariable) {
    std::ifstream readme(fs::path(SKARVO_SOURCE_DIR) / "service" / "README.md");
    ASSERT_TRUE(readme);
    const std::regex name("`([A-Za-z_]+)`");
    std::set<std::pair<std::string, std::string>> documented;
    for (std::string line; std::getline(readme, line);) {
        // Keeps the rows whose first cell starts with a name in backticks and which mention a
        // service variable; headings, rulers and other tables fall through.
        if (line.rfind("| `", 0) != 0 || line.find("`SKARVO_SERVICE_") == std::string::npos) continue;
        // The search starts at 1 to pass the bar that opens the row. For "| `port` |
        // `SKARVO_SERVICE_PORT` |" it finds the bar at 9, so the first cell is the eight
        // characters between.
        const size_t split = line.find('|', 1);
        const std::string keys = line.substr(1, split - 1);
        const std::string variables = line.substr(split + 1, line.find('|', split + 1) - split - 1);
        std::vector<std::string> k, v;
        // A cell may name several settings. The first capture group holds the name without its
        // backticks.
        for (std::sregex_iterator i(keys.begin(), keys.end(), name), end; i != end; ++i)
            k.push_back((*i)[1]);
        for (std::sregex_iterator i(variables.begin(), variables.end(), name), end; i != end; ++i)
            v.push_back((*i)[1]);
        // Names are paired by position, so both cells need the same number of them. The check also
        // keeps v[i] within range below.
        ASSERT_EQ(k.size(), v.size()) << line;
        for (size_t i = 0; i < k.size(); ++i)
            documented.emplace(k[i], v[i]);
    }
    using Names = std::set<std::pair<std::string, std::string>>;
    // Held in a variable so that begin and end below belong to the same container.
    const auto keys = ServiceSettings::Keys();
    // As sets, the order of the rows does not matter, while a key missing on either side or paired
    // with the wrong variable fails.
    EXPECT_EQ(documented, Names(keys.begin(), keys.end()));
}

// Each kind of setting read from the file, then from the environment over it.
TEST(ServiceSettings, TheEnvironmentOverridesTheFileForEachKindOfSetting) {
    const std::string folder = ServiceProcess::MakeTempFolder();
    WriteFile(fs::path(folder) / "service.json",
              R"({"port": 8471, "modelCacheBytes": 5, "outboxPath": "out", "textHashMethod": "MD5",
                  "trustedProxies": ["10.0.0.1", "10.0.0.2"]})");
    const std::string config = folder + "/service.json";
    ServiceSettings s;
    std::string error;
    ASSERT_TRUE(ServiceSettings::Load(config, s, error)) << error;
    EXPECT_EQ(s.port, 8471);
    EXPECT_EQ(s.modelCacheBytes, 5);
    // A relative path in the file is resolved against the folder of the config file, not the
    // working directory.
    EXPECT_EQ(s.outboxPath, (fs::path(folder) / "out").string());
    EXPECT_EQ(s.textHashMethod, 0);
    EXPECT_EQ(s.trustedProxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

    const std::pair<const char*, const char*> environment[] = {
        {"SKARVO_SERVICE_PORT", "8472"},
        {"SKARVO_SERVICE_MODEL_CACHE", "6"},
        {"SKARVO_SERVICE_OUTBOX", "elsewhere"},
        {"SKARVO_SERVICE_TEXT_HASH", "Sha256"},
        {"SKARVO_SERVICE_TRUSTED_PROXIES", "10.0.0.3,,10.0.0.4"}};
    // Load reads the environment of this very process, so the variables are set here and removed
    // again before the ASSERT can leave the test.
    for (auto& [name, value] : environment)
        setenv(name, value, 1);
    const bool loaded = ServiceSettings::Load(config, s, error);
    for (auto& [name, value] : environment)
        unsetenv(name);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(s.port, 8472);
    EXPECT_EQ(s.modelCacheBytes, 6);
    // Unlike the path in the file, one from the environment is kept as it was given.
    EXPECT_EQ(s.outboxPath, "elsewhere");
    EXPECT_EQ(s.textHashMethod, 1);
    // The empty item between the two commas is dropped and does not become an empty proxy name.
    EXPECT_EQ(s.trustedProxies, (std::vector<std::string>{"10.0.0.3", "10.0.0.4"}));

    // A case is a config text and, unless the pointer is null, one variable set over it, with the
    // exact message it must produce.
    struct Case {
        const char* file;
        const char* variable;
        const char* value;
        const char* error;
    } refused[] = {
        {R"({"saveThreads": "4"})", nullptr, nullptr, "config: \"saveThreads\" must be an integer"},
        {R"({"staticDir": 4})", nullptr, nullptr, "config: \"staticDir\" must be a string"},
        {"{}", "SKARVO_SERVICE_MAX_BODY", "12x", "SKARVO_SERVICE_MAX_BODY must be an integer"},
        {"{}", "SKARVO_SERVICE_PORT", "99999999999", "port must be 0..65535"},
        {R"({"headerTimeoutSeconds": 0})", nullptr, nullptr, "headerTimeoutSeconds must be 1..3600"},
    };
    // The port 99999999999 does not fit in 32 bits, yet it must end in the range message and not
    // wrap round to some other number.
    for (const Case& c : refused) {
        WriteFile(fs::path(folder) / "service.json", c.file);
        if (c.variable) setenv(c.variable, c.value, 1);
        // Without this the message of the case before could stand in for one that is missing here.
        error.clear();
        // Validate runs only on settings that loaded, so each case ends with the message of the
        // first stage that refuses it.
        if (ServiceSettings::Load(config, s, error)) s.Validate(error);
        if (c.variable) unsetenv(c.variable);
        EXPECT_EQ(error, c.error) << c.file;
    }
    fs::remove_all(folder);
}
