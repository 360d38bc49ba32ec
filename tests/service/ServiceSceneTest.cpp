// Save-and-send: the scene is stored byte for byte and read back by id,
// the mail goes to the outbox (or an SMTP server) as a well-formed message.
#include "FakeSmtpServer.h"
#include "RunningService.h"

#include "platform/system/Base64Encoding.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

// The length 11 is given because the header contains zero bytes, at which a plain literal would
// end.
const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(2000, '\x7f') + "\xFF\xD9";

// Odd spacing, number forms, escapes and SQL text must all survive untouched.
const std::string sceneData =
    "{\"seriesID\":1,  \"products\":[{\"productKey\":\"SHELF_70\",\"materialKey\":\"'; DROP TABLE scenes; --\","
    "\"suppProductIndex\":-1,\"suppAttachId\":-1,\"suppAttachIndex\":-1,\"localPos\":{\"x\":1.50,\"y\":-0.0},"
    "\"flipped\":false}],\"drivers\":2,\"faders\":1,\"note\":\"\xC3\xA6\xC3\xB8\xC3\xA5 \\\" \\u00e6\"}";

// Chosen for what form decoding can spoil: the plus sign would turn into a space and the percent
// sign could start an escape if the text were decoded once too often. The accented letters are
// UTF-8.
const std::string html =
    "<p>Din konfiguration \xC3\xA6\xC3\xB8\xC3\xA5</p><table cellspacing=\"0\" cellpadding=\"10\" "
    "border=\"0\"><tr><td width=\"50\">2</td><td width=\"300\">Hylde 70 cm + 5% rabat</td></tr>"
    "</table><img src=\"http://127.0.0.1/pictures/logo.png\"> ";

// The order of the fields matters: a later test replaces the image by its index, 4.
Fields SaveForm(const std::string& salt, const std::string& email) {
    return {{"tokenID", email},
            {"token", ServiceClient::Md5Token(email, salt)},
            {"sceneData", sceneData},
            {"tekst", ServiceClient::EscapeBody(html)},
            {"image", Base64Encoding::Encode(jpeg)},
            {"email", email}};
}

struct MimePart {
    std::string headers;
    std::string body;
};

// Splits a multipart message at its boundary.
std::vector<MimePart> PartsOf(const std::string& message) {
    std::vector<MimePart> parts;
    size_t b = message.find("boundary=\"");
    if (b == std::string::npos) return parts;
    // Ten is the length of boundary=" with its quote, so b now stands on the first character of
    // the value.
    b += 10;
    std::string boundary = "--" + message.substr(b, message.find('"', b) - b);
    // A delimiter line is the boundary with two dashes in front and a line break behind. The
    // header that declares the boundary has no such dashes, so the search passes over it.
    size_t at = message.find(boundary + "\r\n");
    while (at != std::string::npos) {
        size_t start = at + boundary.size() + 2;
        size_t next = message.find(boundary, start);
        // A last part without a closing delimiter is dropped, so a message that was cut short
        // shows up as too few parts.
        if (next == std::string::npos) break;
        std::string part = message.substr(start, next - start);
        size_t split = part.find("\r\n\r\n");
        // The first blank line parts headers from body, and 4 is its length. The body keeps the
        // line break that stands before the next delimiter, so decoding has to put up with it.
        parts.push_back({part.substr(0, split), part.substr(split + 4)});
        // Two more dashes after the boundary mark the end of the message. Otherwise the delimiter
        // just found also opens the next part.
        at = message.compare(next, boundary.size() + 2, boundary + "--") == 0 ? std::string::npos : next;
    }
    return parts;
}

// Signs the request with the id itself. A refusal is recorded as a failure without ending the
// test, and the empty result then fails the caller's comparison as well.
std::string LoadScene(const ServiceClient& client, const std::string& salt, const std::string& id) {
    auto reply = client.Post("/app/getScene.aspx", {{"token", ServiceClient::Md5Token(id, salt)}, {"sceneID", id}});
    EXPECT_TRUE(reply.success()) << reply.body;
    return reply.success() ? reply.json["sceneData"].get<std::string>() : std::string();
}

// A folder of the test's own, gone with it.
struct TempFolder {
    std::string path = ServiceProcess::MakeTempFolder();
    // A destructor also runs when a failed ASSERT leaves the test, which a clean-up call on the
    // last line would not.
    ~TempFolder() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST_F(RunningService, SavedSceneLoadsBackByteForByteAndTheOutboxHoldsTheMail) {
    // The seeded scenes are in the table already, so the save is measured as a difference.
    const long long scenesBefore = CountRows(service->DatabasePath(), "scenes");
    // The apostrophe is allowed in an address and has to pass through the SQL and into the header
    // unchanged.
    const std::string email = "o'brien@example.com";
    auto saved = client->Post("/app/SaveAndSandScene.aspx", SaveForm(salt, email));
    ASSERT_TRUE(saved.success()) << saved.body;
    std::string id = saved.json["sceneID"];
    ASSERT_EQ(id.size(), 32u);

    EXPECT_EQ(LoadScene(*client, salt, id), sceneData);
    EXPECT_EQ(CountRows(service->DatabasePath(), "scenes"), scenesBefore + 1);
    EXPECT_EQ(CountRows(service->DatabasePath(), "mails"), 1);

    auto files = WaitForFiles(service->OutboxPath(), ".eml", 1);
    ASSERT_EQ(files.size(), 1u);
    // Waited for separately, because the file being there does not yet prove that the row has been
    // marked.
    EXPECT_EQ(WaitForCount(service->DatabasePath(), "SELECT COUNT(*) FROM mails WHERE state = 'sent'", 1), 1);
    EXPECT_NE(files[0].find(id), std::string::npos);
    std::string message = ReadWholeFile(files[0]);
    size_t split = message.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    // The 2 keeps the line break of the last header, so a search that ends in a line break can
    // match that one too.
    std::string headers = message.substr(0, split + 2);
    EXPECT_NE(headers.find("To: <o'brien@example.com>\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("From: Skarvo Configurator <no-reply@skarvo.example>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Subject: Your Skarvo configuration\r\n"), std::string::npos);
    EXPECT_NE(headers.find("X-Skarvo-Scene-ID: " + id + "\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Content-Type: multipart/mixed;"), std::string::npos);
    // Mail lines end in CR LF, so each line feed needs a carriage return before it. The test for i
    // == 0 comes first and keeps the index from going below zero.
    for (size_t i = 0; i < message.size(); ++i)
        ASSERT_FALSE(message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) << "bare line feed at " << i;

    auto parts = PartsOf(message);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NE(parts[0].headers.find("text/html; charset=UTF-8"), std::string::npos);
    auto body = Base64Encoding::Decode(parts[0].body);
    ASSERT_TRUE(body.has_value());
    // The page is searched for and not compared whole, so text around it is allowed. Finding it
    // also shows that the escaping of the posted field was undone exactly once.
    EXPECT_NE(body->find(html), std::string::npos) << *body;
    EXPECT_NE(parts[1].headers.find("Content-Type: image/jpeg"), std::string::npos);
    EXPECT_NE(parts[1].headers.find("attachment; filename=\"screenshot.jpg\""), std::string::npos);
    // value_or turns a failed decoding into an empty string, which then fails the comparison.
    EXPECT_EQ(Base64Encoding::Decode(parts[1].body).value_or(""), jpeg);
}

TEST_F(RunningService, ASaveWithARealSizeScreenshotSucceedsUrlEncodedAndMultipart) {
    // A 1280x720 JPEG is about 36 KB: 48 KB of Base64.
    std::string screenshot = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    // Since 251 is prime, the pattern runs through all the values 0 to 250 before it repeats, so
    // zeros, line breaks and high bytes all occur in the picture.
    for (int i = 0; screenshot.size() < 36 * 1024; ++i)
        screenshot += static_cast<char>(i * 131 % 251);
    screenshot += "\xFF\xD9";
    Fields form = SaveForm(salt, "anna@example.com");
    // Index 4 is the image field in the form that SaveForm builds.
    form[4].second = Base64Encoding::Encode(screenshot);
    // The picture is 36864 + 2 = 36866 bytes; in groups of three that makes 12289 groups of four
    // characters, 49156 in all, just above the 49152 asked for.
    ASSERT_GE(form[4].second.size(), 48u * 1024);
    // The same form goes out in both encodings, so any difference between the answers comes from
    // the way the body is parsed.
    for (bool multipart : {false, true}) {
        auto saved = multipart ? client->PostMultipart("/app/SaveAndSandScene.aspx", form)
                               : client->Post("/app/SaveAndSandScene.aspx", form);
        ASSERT_TRUE(saved.success()) << saved.body;
        EXPECT_EQ(LoadScene(*client, salt, saved.json["sceneID"]), sceneData);
    }
    auto files = WaitForFiles(service->OutboxPath(), ".eml", 2);
    ASSERT_EQ(files.size(), 2u);
    // Both mails carry the same screenshot, so the order of the files does not matter.
    for (auto& file : files) {
        auto parts = PartsOf(ReadWholeFile(file));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(Base64Encoding::Decode(parts[1].body).value_or(""), screenshot);
    }
}

TEST_F(RunningService, SceneIdsAreRandomNotSequential) {
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        auto saved = client->Post("/app/SaveAndSandScene.aspx", SaveForm(salt, "anna@example.com"));
        ASSERT_TRUE(saved.success()) << saved.body;
        ids.push_back(saved.json["sceneID"]);
    }
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Only lowercase hexadecimal digits are allowed; npos means that no other character was
        // found.
        EXPECT_EQ(ids[i].find_first_not_of("0123456789abcdef"), std::string::npos) << ids[i];
        if (i == 0) continue;
        // Neighbouring ids of a counter would share almost every leading digit.
        unsigned long long a = std::stoull(ids[i].substr(0, 16), nullptr, 16);
        // Sixteen hexadecimal digits are 64 bits, which just fill the type. They are the upper
        // half of the id, where two neighbours of a counter would as a rule be equal.
        unsigned long long b = std::stoull(ids[i - 1].substr(0, 16), nullptr, 16);
        // The smaller is taken from the larger, since an unsigned difference would otherwise wrap
        // round. For random ids a gap of at most 2^24 out of 2^64 has a chance of about 1 in 2^39,
        // so this does not fail by accident in practice.
        EXPECT_GT(a > b ? a - b : b - a, 1ull << 24) << ids[i - 1] << " then " << ids[i];
    }
}

TEST(ServiceSmtp, ConfiguredServerReceivesTheMessage) {
    FakeSmtpServer smtp;
    ServiceProcess service(nlohmann::json{{"smtpUrl", "smtp://127.0.0.1:" + std::to_string(smtp.port())}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    auto saved = client.Post("/app/SaveAndSandScene.aspx", SaveForm(ServiceDefaults::salt, "anna@example.com"));
    ASSERT_TRUE(saved.success()) << saved.body << service.Log();
    // The mail is sent after the save has been answered, so the test waits for the conversation to
    // end before it looks at what the server received.
    smtp.Join();
    // MAIL FROM and RCPT TO are the envelope, which the relay acts on; the To line checked further
    // down is only text within the message.
    EXPECT_NE(smtp.commands().find("MAIL FROM:<no-reply@skarvo.example>"), std::string::npos) << smtp.commands();
    EXPECT_NE(smtp.commands().find("RCPT TO:<anna@example.com>"), std::string::npos) << smtp.commands();
    EXPECT_NE(smtp.message().find("To: <anna@example.com>\r\n"), std::string::npos);
    EXPECT_NE(smtp.message().find("X-Skarvo-Scene-ID: " + saved.json["sceneID"].get<std::string>()), std::string::npos);
    // With a relay configured, the mail must not be written to the outbox folder as well.
    EXPECT_TRUE(FilesIn(service.OutboxPath(), ".eml").empty());
}

TEST(ServiceSmtp, ARelayThatConfirmsTheDataLateGetsTheMailOnce) {
    // The attempt's own time-out is a second (half the retry gap); the relay
    // takes longer than that to confirm the message it already has.
    FakeSmtpServer smtp(3, 2500);
    ServiceProcess service(
        nlohmann::json{{"smtpUrl", "smtp://127.0.0.1:" + std::to_string(smtp.port())}, {"mailRetrySeconds", 2}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    ASSERT_TRUE(
        client.Post("/app/SaveAndSandScene.aspx", SaveForm(ServiceDefaults::salt, "anna@example.com")).success());
    // The query asks for attempts = 1. If the late confirmation were taken for a failure, the mail
    // would be tried again and this row would not match.
    EXPECT_EQ(
        WaitForCount(service.DatabasePath(), "SELECT COUNT(*) FROM mails WHERE state = 'sent' AND attempts = 1", 1), 1)
        << service.Log();
    // Seen from the relay's side: the recipient gets one copy.
    EXPECT_EQ(smtp.messages(), 1);
}

TEST(ServiceSmtp, UnreachableServerKeepsTheSceneRetriesAndThenReportsTheMailFailed) {
    int closedPort;
    {
        FakeSmtpServer probe;  // a port that is free again once the probe is gone
        closedPort = probe.port();
    }
    // Two attempts one second apart keep the test short. A limit of one pending mail lets the
    // first undelivered mail fill the outbox.
    ServiceProcess service(nlohmann::json{{"smtpUrl", "smtp://127.0.0.1:" + std::to_string(closedPort)},
                                          {"mailMaxAttempts", 2},
                                          {"mailRetrySeconds", 1},
                                          {"maxPendingMails", 1}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    // The answer reports the committed save; the mail is the outbox's to deliver.
    auto saved = client.Post("/app/SaveAndSandScene.aspx", SaveForm(ServiceDefaults::salt, "anna@example.com"));
    ASSERT_TRUE(saved.success()) << saved.body;
    const std::string id = saved.json["sceneID"];
    // While that mail waits for its retry, the outbox is full: a further save stores nothing.
    const long long scenes = CountRows(service.DatabasePath(), "scenes");
    // Has to be sent while the first mail is still pending; the one-second retry gap leaves the
    // time for it.
    auto backlog = client.Post("/app/SaveAndSandScene.aspx", SaveForm(ServiceDefaults::salt, "bob@example.com"));
    EXPECT_EQ(backlog.statusText(), "Mail could not be sent");
    // The count is the same as before the request, so the refused save left no row behind.
    EXPECT_EQ(CountRows(service.DatabasePath(), "scenes"), scenes);
    // Failed with two attempts, which is the configured maximum: the mail was retried once and
    // then given up.
    EXPECT_EQ(
        WaitForCount(service.DatabasePath(), "SELECT COUNT(*) FROM mails WHERE state = 'failed' AND attempts = 2", 1),
        1)
        << service.Log();
    // Giving up on the mail leaves the scene in place, so the id the customer was given still
    // loads.
    EXPECT_EQ(LoadScene(client, ServiceDefaults::salt, id), sceneData);
    EXPECT_NE(service.Log().find("mail of scene " + id + " failed after 2 attempts"), std::string::npos)
        << service.Log();
    // A relay that takes no mail is an unhealthy instance.
    auto health = client.Get("/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.statusText(), "Mail delivery failing");
    EXPECT_EQ(health.json["mailDelivery"], "failing");
}

// The signature is judged on the first value of each field, early, and not
// again: a later repeat of a field must not change which scene is answered.
TEST_F(RunningService, ARepeatedSceneIdCannotSwapTheSignedScene) {
    auto gallery = client->Post("/app/getSceneGallery.aspx",
                                ServiceClient::GuidSigned(salt, {{"dealer", "showroom@skarvo.example"}}));
    ASSERT_FALSE(gallery.json["scenes"].empty()) << gallery.body;
    const std::string known = gallery.json["scenes"][0]["sceneID"];
    // As long as a stored id and made of the same digits, but belonging to no scene.
    const std::string unknown(32, 'e');
    // Loaded with an ordinary request, as the reference for the answer to the repeated one.
    const std::string knownData = LoadScene(*client, salt, known);
    struct Case {
        Fields form;
        const char* status;
    };
    // The first value counts each time. Checking the first but loading the last would turn the
    // first case into "Scene not found" and the second into "OK"; checking the last would accept
    // the third.
    const Case cases[] = {
        {{{"token", ServiceClient::Md5Token(known, salt)}, {"sceneID", known}, {"sceneID", unknown}}, "OK"},
        {{{"token", ServiceClient::Md5Token(unknown, salt)}, {"sceneID", unknown}, {"sceneID", known}},
         "Scene not found"},
        {{{"sceneID", unknown}, {"token", ServiceClient::Md5Token(known, salt)}, {"sceneID", known}}, "Invalid token"},
    };
    for (const auto& c : cases) {
        auto reply = client->Post("/app/getScene.aspx", c.form);
        EXPECT_EQ(reply.statusText(), c.status) << reply.body;
        // Only an answer that succeeded has scene data to compare, and it must be that of the
        // signed id.
        if (reply.success()) {
            EXPECT_EQ(reply.json["sceneData"].get<std::string>(), knownData);
        }
    }
}

TEST(ServiceSceneCache, CachedAnswersAreTheStoredBytesAndAnImportReplacesThemWhileRunning) {
    namespace fs = std::filesystem;
    std::string folder = ServiceProcess::MakeTempFolder();
    const fs::path catalogue = fs::path(folder) / "catalogue";
    // A copy is used because the scene files are edited below, which must not touch the source
    // tree.
    fs::copy(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue", catalogue, fs::copy_options::recursive);
    ServiceProcess service({{"catalogueDir", catalogue.string()}}, folder);
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    const std::string salt = ServiceDefaults::salt;

    auto gallery = client.Post("/app/getSceneGallery.aspx",
                               ServiceClient::GuidSigned(salt, {{"dealer", "showroom@skarvo.example"}}));
    ASSERT_FALSE(gallery.json["scenes"].empty()) << gallery.body;
    const std::string id = gallery.json["scenes"][0]["sceneID"];
    const Fields form = {{"token", ServiceClient::Md5Token(id, salt)}, {"sceneID", id}};
    auto first = client.Post("/app/getScene.aspx", form);
    auto second = client.Post("/app/getScene.aspx", form);
    ASSERT_TRUE(first.success()) << first.body;
    // The whole bodies are compared, so the cached answer may not differ from the built one by a
    // byte.
    EXPECT_EQ(second.body, first.body);
    auto metrics = client.Get("/metrics").body;
    // One hit from two requests: the first filled the cache, the second was answered from it. The
    // line feed keeps a count such as 10 from matching.
    EXPECT_NE(metrics.find("skarvo_scene_cache_total{result=\"hit\"} 1\n"), std::string::npos) << metrics;

    // The import rewrites the gallery scenes under their ids; the running
    // service notices the new catalogue generation and drops what it kept.
    for (auto& entry : fs::directory_iterator(catalogue / "scenes")) {
        // Read to the end before the next line opens the same file for writing, which empties it.
        std::string text = ReadWholeFile(entry.path().string());
        // The opening brace is replaced by a brace with a new first member: {"a":2} becomes
        // {"edited":1,"a":2}. This works for a file that starts with a brace and holds at least
        // one member.
        std::ofstream(entry.path()) << "{\"edited\":1," << text.substr(1);
    }
    // The import runs as a process of its own against the database of the running service, so the
    // service is not told directly that its data changed.
    ASSERT_EQ(
        ServiceProcess::RunCommand({"import", "--catalogue", catalogue.string(), "--config", service.ConfigPath()}), 0);
    std::string data;
    // Up to 60 requests with 50 ms between, so three seconds and a little more. Old answers are
    // allowed in the meantime, as the service needs a moment to notice the import.
    for (int i = 0; i < 60 && data.rfind("{\"edited\":1,", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        data = LoadScene(client, salt, id);
    }
    EXPECT_EQ(data.rfind("{\"edited\":1,", 0), 0u) << data.substr(0, 80);
    service.Stop();
    fs::remove_all(folder);
}

// The exporter (a stand-in script) waits until told; meanwhile the service
// answers others, the waiting connection outlasts the header time-out, and a
// second ask is answered from memory.
TEST_F(RunningService, AModelIsBuiltOffTheEventLoopOnceAndKept) {
    TempFolder scripts;
    const std::string& folder = scripts.path;
    const std::string script = folder + "/exporter.sh";
    // The loop leaves the last argument in out, which is where the model is expected. Each run
    // adds a line to "runs", which serves both as the sign that the exporter has started and as
    // the count of runs.
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a; do out=\"$a\"; done\n"
                             "echo run >> '"
                          << folder << "/runs'\n"
                          << "while [ ! -e '" << folder << "/go' ]; do sleep 0.02; done\n"
                          << "printf glTF > \"$out\"\n";
    // Without the right to execute it, the script could not be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The header time-out is cut to one second so that the wait below can outlast it.
    StartService({{"modelExporter", script}, {"headerTimeoutSeconds", 1}});

    auto saved = client->Post("/app/SaveAndSandScene.aspx", SaveForm(salt, "model@example.com"));
    ASSERT_TRUE(saved.success()) << saved.body;
    const std::string path = "/models/" + saved.json["sceneID"].get<std::string>() + ".glb";

    ServiceClient::Reply model;
    // The thread writes model, and the test reads it only after join, so no lock is needed.
    std::thread asker([&] { model = client->Get(path); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the exporter is really running; only then do the next requests show that the
    // service answers others during a build.
    while (!std::filesystem::exists(folder + "/runs") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that has not been
    // joined, and that ends the whole program.
    EXPECT_TRUE(std::filesystem::exists(folder + "/runs")) << service->Log();
    EXPECT_EQ(client->Get("/health").status, 200);
    EXPECT_EQ(LoadScene(*client, salt, saved.json["sceneID"]), sceneData);
    // Past the header time-out, which must not end a connection waiting for its answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Releases the script. It has to come before join, because the asker gets its model only after
    // the exporter has finished.
    std::ofstream(folder + "/go") << "";
    asker.join();
    EXPECT_EQ(model.status, 200) << model.body << service->Log();
    EXPECT_EQ(model.body, "glTF");
    EXPECT_EQ(model.contentType, "model/gltf-binary");

    EXPECT_EQ(client->Get(path).body, "glTF");
    // Still a single line after two answers, so the second ask did not start the exporter again.
    EXPECT_EQ(ReadWholeFile(folder + "/runs"), "run\n");
    // An id with no stored scene answers 404.
    EXPECT_EQ(client->Get("/models/" + std::string(32, '0') + ".glb").status, 404);
}
