// Several instances on one PostgreSQL database behind nginx (the deployment
// the README describes, with its config file): what one instance stores the
// other serves, each mail leaves once, and the database going away and
// coming back is reported and survived.
#include "RawConnection.h"
#include "RunningService.h"
#include "TestPostgres.h"

#include "platform/system/Base64Encoding.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The instances' config below names no salt, so requests are signed with the service's default
// one.
const std::string salt = ServiceDefaults::salt;
// The first part needs its explicit length of 11 because the literal holds zero bytes, at which a
// plain conversion would stop. With 300 filler bytes and the two-byte end marker the picture is
// 313 bytes long.
const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(300, '\x7f') + "\xFF\xD9";

// Binds a loopback socket to port 0, which makes the kernel choose an unused port, and reads the
// choice back. The socket is closed before returning so that another process can bind the port.
// Gives -1 when either call fails.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// Replaces every occurrence in its own copy of the text. The search goes on behind the inserted
// text, so a replacement that contains the searched text is not replaced again. The searched text
// must not be empty: an empty one matches at every position and the loop would not end.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// nginx with the repository's config, in a folder of its own.
class Nginx {
public:
    Nginx() : _folder(ServiceProcess::MakeTempFolder()) {}
    ~Nginx() {
        // The pid stays -1 until a start, and is -1 again after a failed one. Passing -1 to kill
        // would signal every process the user may signal, so the check has to come first.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            // Waiting reaps the child and makes sure nginx has finished with its pid file and logs
            // before their folder is deleted.
            waitpid(_pid, nullptr, 0);
        }
        fs::remove_all(_folder);
    }

    // Fills the two placeholders of the config, runs nginx as a child process and polls through it
    // until something answers. Gives false when nginx exits early or stays silent for 100 tries of
    // 50 ms, about five seconds. The upstream ports must already be known, so the instances start
    // first.
    bool Start(int port, const std::vector<int>& upstreams) {
        std::ifstream in(std::string(SKARVO_SOURCE_DIR) + "/service/deploy/nginx.conf");
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string servers;
        // Each port becomes one server entry, so ports 4001 and 4002 give two entries side by
        // side. Three failed attempts within ten seconds make nginx skip that server for ten
        // seconds.
        for (int upstream : upstreams)
            servers += "server 127.0.0.1:" + std::to_string(upstream) + " max_fails=3 fail_timeout=10s; ";
        config = Replaced(Replaced(config, "@UPSTREAMS@", servers), "@LISTEN@", "127.0.0.1:" + std::to_string(port));
        // nginx resolves relative paths against the -p prefix, which is this folder, and does not
        // create missing parent folders, so both must exist before it is launched.
        fs::create_directories(_folder + "/temp");
        fs::create_directories(_folder + "/logs");
        // The temporary stream is closed at the end of the statement, so the config is completely
        // on disk before nginx reads it.
        std::ofstream(_folder + "/nginx.conf") << config;
        // With the daemon turned off nginx stays the direct child, so the pid from fork is the one
        // that the signal and the waits act on.
        std::string globals = "daemon off; pid " + _folder + "/nginx.pid; error_log " + _folder + "/error.log;";
        // Started as root, nginx would hand its workers to an unprivileged user, who may have no
        // access to the temporary folder.
        if (getuid() == 0) globals += " user root;";
        _pid = fork();
        if (_pid == 0) {
            execlp("nginx", "nginx", "-q", "-p", (_folder + "/").c_str(), "-c", (_folder + "/nginx.conf").c_str(), "-g",
                   globals.c_str(), nullptr);
            // Reached only when nginx could not be executed. Leaving with _exit skips the exit
            // handlers and destructors that belong to the parent's copy of the test program.
            _exit(127);
        }
        ServiceClient probe(port);
        for (int i = 0; i < 100; ++i) {
            // Any status at all, even an error, shows that nginx is listening; 0 is taken as no
            // answer yet.
            if (probe.Get("/health").status != 0) return true;
            // A child that has already ended, for example over a config error, will not answer any
            // more, so the wait stops early.
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _pid = -1;
        return false;
    }

    std::string Log() const { return ReadWholeFile(_folder + "/error.log"); }

private:
    std::string _folder;
    pid_t _pid = -1;
};

// A complete save request: the mail address doubles as the tokenID that the token is made from,
// and the scene data is passed on unchanged, so a test can compare it literally after loading.
Fields SaveForm(const std::string& email, const std::string& data) {
    return {{"tokenID", email}, {"token", ServiceClient::Md5Token(email, salt)}, {"sceneData", data},
            {"tekst", "Hej"},   {"image", Base64Encoding::Encode(jpeg)},         {"email", email}};
}

// Gives the scene data, or the status text in parentheses when the load fails. A failed comparison
// then shows the reason, and a test can also expect a failure, as with "(Storage failure)". The
// token is made from the scene id itself.
std::string LoadScene(const ServiceClient& client, const std::string& id) {
    auto reply = client.Post("/app/getScene.aspx", {{"token", ServiceClient::Md5Token(id, salt)}, {"sceneID", id}});
    return reply.success() ? reply.json["sceneData"].get<std::string>() : "(" + reply.statusText() + ")";
}

// Looks the item up in the price list of country 1 and gives -1 when no row has that number.
int Price(const ServiceClient& client, const std::string& number) {
    auto reply = client.Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "1"}}));
    for (auto& item : reply.json["item"])
        if (item["number"] == number) return item["price"];
    return -1;
}

// Two instances on one database, nginx in front.
class ServiceCluster : public ::testing::Test {
protected:
    // The order matters: the instances need the database, the catalogue and the balancer's port in
    // their config, and nginx needs the ports of the running instances. A failed assertion here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(postgres.running()) << "tests/support/postgres.sh could not start a server";
        // Trusted local logins ignore the password: it is there to show it never reaches a log.
        url = Replaced(postgres.Database("skarvo_cluster"), "postgres@", "postgres:cluster-secret@");
        // A copy, because the import test edits the catalogue and the source tree must stay as it
        // is.
        fs::copy(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue", folder + "/catalogue",
                 fs::copy_options::recursive);
        // Chosen before nginx exists, since the picture addresses the instances hand out have to
        // lead to the balancer.
        const int port = FreePort();
        const nlohmann::json config{{"databaseUrl", url},
                                    {"pictureBaseUrl", "http://127.0.0.1:" + std::to_string(port)},
                                    {"catalogueDir", folder + "/catalogue"},
                                    {"trustedProxies", {"127.0.0.1"}}};
        // Both instances get the same config. The clients are added in the same order, so
        // clients[i] talks directly to instances[i], past the balancer.
        for (auto& instance : instances) {
            instance = std::make_unique<ServiceProcess>(config);
            ASSERT_TRUE(instance->Start()) << instance->Log();
            clients.emplace_back(instance->port());
        }
        ASSERT_TRUE(nginx.Start(port, {instances[0]->port(), instances[1]->port()})) << nginx.Log();
        balancer = std::make_unique<ServiceClient>(port);
        balancerPort = port;
    }

    void TearDown() override {
        fs::remove_all(folder);
        for (auto& instance : instances) {
            // When SetUp stopped early, some instances were never created.
            if (!instance) continue;
            // The password is part of the database url in the config of each instance, so this
            // checks after every test of the fixture that no log repeats it.
            EXPECT_EQ(instance->Log().find("cluster-secret"), std::string::npos) << instance->Log();
        }
    }

    // Every .eml file of both outboxes.
    std::vector<std::string> Mails() {
        std::vector<std::string> files;
        for (auto& instance : instances)
            for (auto& f : FilesIn(instance->OutboxPath(), ".eml"))
                files.push_back(ReadWholeFile(f));
        return files;
    }

    // Polls for up to 200 times 50 ms, ten seconds, and returns as soon as enough mails are there.
    // On a timeout it returns what it has, so the caller has to check the size.
    std::vector<std::string> WaitForMails(size_t count) {
        std::vector<std::string> files;
        for (int i = 0; i < 200 && (files = Mails()).size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return files;
    }

    // Members are destroyed in reverse order, so as the first one the database server outlives
    // nginx and the instances that use it. Without fsync it runs faster, and a database thrown
    // away after the test need not survive a crash of the machine.
    TestPostgres postgres{{"fsync=off"}};
    std::string url;
    std::string folder = ServiceProcess::MakeTempFolder();
    std::unique_ptr<ServiceProcess> instances[2];
    std::vector<ServiceClient> clients;
    Nginx nginx;
    std::unique_ptr<ServiceClient> balancer;
    int balancerPort = -1;
};

}  // namespace

TEST_F(ServiceCluster, WhatOneInstanceStoresOrImportsTheOtherServesAndEachMailLeavesOnce) {
    // A save through one instance loads through the other, and through the balancer.
    auto save = clients[0].Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com", "{\"n\":0}"));
    ASSERT_TRUE(save.success()) << save.body;
    const std::string first = save.json["sceneID"];
    EXPECT_EQ(LoadScene(clients[1], first), "{\"n\":0}");
    EXPECT_EQ(LoadScene(*balancer, first), "{\"n\":0}");

    // Keyed by scene id, so two saves that were given the same id would collapse into one entry
    // and the mail count below would no longer match.
    std::map<std::string, std::string> saved{{first, "{\"n\":0}"}};
    for (int i = 1; i <= 6; ++i) {
        const std::string data = "{\"n\":" + std::to_string(i) + "}";
        // Saves 3 and 6 go through the balancer, 1 and 5 through the second instance, 2 and 4
        // through the first.
        const ServiceClient& through = i % 3 == 0 ? *balancer : clients[i % 2];
        auto reply = through.Post("/app/SaveAndSandScene.aspx", SaveForm("bo@example.com", data));
        ASSERT_TRUE(reply.success()) << reply.body;
        saved[reply.json["sceneID"]] = data;
    }
    for (auto& [id, data] : saved)
        for (auto& client : clients)
            EXPECT_EQ(LoadScene(client, id), data) << id;
    // Both instances stored scenes, yet each mail left exactly once.
    auto mails = WaitForMails(saved.size());
    // The total alone is not enough, as a doubled mail could hide a lost one; the loop below
    // therefore counts the mails for each scene id.
    EXPECT_EQ(mails.size(), saved.size());
    for (auto& [id, data] : saved) {
        int copies = 0;
        for (auto& mail : mails)
            copies += mail.find(id) != std::string::npos;
        EXPECT_EQ(copies, 1) << id;
    }

    // Both instances have the gallery scene and the price list in memory...
    auto gallery = balancer->Post("/app/getSceneGallery.aspx",
                                  ServiceClient::GuidSigned(salt, {{"dealer", "showroom@skarvo.example"}}));
    ASSERT_FALSE(gallery.json["scenes"].empty()) << gallery.body;
    const std::string galleryScene = gallery.json["scenes"][0]["sceneID"];
    auto prices = clients[0].Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "1"}}));
    ASSERT_FALSE(prices.json["item"].empty()) << prices.body;
    const std::string item = prices.json["item"][0]["number"];
    const int oldPrice = prices.json["item"][0]["price"];
    for (auto& client : clients) {
        // Loading through each instance puts the old scene into its memory. With a start position
        // of 0, rfind can match only at the beginning, so this tests for a prefix.
        ASSERT_EQ(LoadScene(client, galleryScene).rfind("{\"edited\"", 0), std::string::npos);
        ASSERT_EQ(Price(client, item), oldPrice);
    }

    // ...and serve an import run beside the first one within a second.
    const fs::path catalogue = folder + "/catalogue";
    for (auto& entry : fs::directory_iterator(catalogue / "scenes")) {
        // The whole file is read first, because opening it for writing empties it.
        std::string text = ReadWholeFile(entry.path().string());
        // Dropping the opening brace and writing a new one with a member behind it keeps the JSON
        // valid: {"n":1} becomes {"edited":1,"n":1}.
        std::ofstream(entry.path()) << "{\"edited\":1," << text.substr(1);
    }
    const fs::path priceFile = catalogue / "pricelists" / "1.json";
    nlohmann::json priceList = nlohmann::json::parse(ReadWholeFile(priceFile.string()));
    for (auto& entry : priceList["items"])
        if (entry["number"] == item) entry["price"] = oldPrice + 1;
    std::ofstream(priceFile) << priceList.dump();
    // The import is a process of its own that shares only the config, and so the database, with
    // the instances. Both have to notice the change without being called.
    ASSERT_EQ(ServiceProcess::RunCommand(
                  {"import", "--catalogue", catalogue.string(), "--config", instances[0]->ConfigPath()}),
              0);
    const auto imported = std::chrono::steady_clock::now();
    bool served[2] = {false, false};
    while (!(served[0] && served[1]) && std::chrono::steady_clock::now() - imported < std::chrono::seconds(1)) {
        // Once an instance has served the new scene and the new price in the same pass it stays
        // marked, and it is not asked again.
        for (int i = 0; i < 2; ++i)
            served[i] = served[i] || (LoadScene(clients[i], galleryScene).rfind("{\"edited\":1,", 0) == 0 &&
                                      Price(clients[i], item) == oldPrice + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served[0]);
    EXPECT_TRUE(served[1]);
    // The stored customer scenes are untouched.
    EXPECT_EQ(LoadScene(clients[1], first), "{\"n\":0}");
}

TEST_F(ServiceCluster, DatabaseStoppedMidRunFailsClearlyAndBothInstancesRecover) {
    auto before = balancer->Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com", "{\"n\":1}"));
    ASSERT_TRUE(before.success()) << before.body;
    // The first mail has to be out before the database stops, so that the counts at the end are
    // certain.
    ASSERT_EQ(WaitForMails(1).size(), 1u);

    ASSERT_TRUE(postgres.Pause());
    for (auto& client : clients) {
        // Health says what the instance saw last, within a second or two.
        auto health = client.Get("/health");
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
             health.status != 503 && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            health = client.Get("/health");
        }
        EXPECT_EQ(health.status, 503) << health.body;
        EXPECT_EQ(health.statusText(), "Database not writable");
        EXPECT_EQ(health.json["database"], "failing");
        // A failed save still answers with HTTP status 200; the failure is told only by the
        // envelope in the body.
        auto save = client.Post("/app/SaveAndSandScene.aspx", SaveForm("bo@example.com", "{\"n\":2}"));
        EXPECT_EQ(save.status, 200);
        EXPECT_FALSE(save.success());
        EXPECT_EQ(save.statusText(), "Storage failure");
        EXPECT_FALSE(save.json.contains("sceneID"));
        // An id the instance has not read yet is a failure, not a missing scene.
        EXPECT_EQ(LoadScene(client, std::string(32, 'e')), "(Storage failure)");
    }
    // The log names the database by its url without the password, which is why the expected text
    // is the url with the password taken out again.
    for (auto& instance : instances)
        EXPECT_NE(instance->Log().find("cannot connect to PostgreSQL at " +
                                       Replaced(url, "postgres:cluster-secret@", "postgres@")),
                  std::string::npos)
            << instance->Log();

    ASSERT_TRUE(postgres.Resume());
    for (auto& client : clients) {
        int status = 0;
        // Allows each instance about five seconds, 100 tries of 50 ms, to reconnect by itself.
        for (int i = 0; i < 100 && (status = client.Get("/health").status) != 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(status, 200);
    }
    // Each instance saves once and both load the result, so writing and reading are shown to work
    // again on either side.
    for (auto& client : clients) {
        auto save = client.Post("/app/SaveAndSandScene.aspx", SaveForm("bo@example.com", "{\"n\":3}"));
        ASSERT_TRUE(save.success()) << save.body;
        for (auto& other : clients)
            EXPECT_EQ(LoadScene(other, save.json["sceneID"]), "{\"n\":3}");
    }
    EXPECT_EQ(LoadScene(*balancer, before.json["sceneID"]), "{\"n\":1}");
    // The outbox is delivered again by whichever instance holds it now.
    EXPECT_EQ(WaitForMails(3).size(), 3u);
    // One mail from before the stop and two from after it: the saves refused in between left no
    // row behind, and delivered mails keep theirs.
    EXPECT_EQ(CountRows(url, "mails"), 3);
}

TEST_F(ServiceCluster, TheBalancerKeepsProbesToOperatorsRetriesReadsAndAnswersInTheEnvelope) {
    const int port = balancerPort;
    auto get = [port](const std::string& path, const std::string& from) {
        RawConnection connection(port, from);
        connection.Send("GET " + path + " HTTP/1.1\r\nHost: balancer\r\nConnection: close\r\n\r\n");
        return connection.Read(5000);
    };
    for (const char* path : {"/health", "/metrics"}) {
        EXPECT_EQ(get(path, "").status, 200) << path;
        auto outside = get(path, "127.0.0.2");
        EXPECT_EQ(outside.status, 403) << path;
        EXPECT_EQ(nlohmann::json::parse(outside.body, nullptr, false)["status"], "Forbidden") << outside.body;
    }
    EXPECT_TRUE(get("/health", "127.0.0.2").body.find("pendingMails") == std::string::npos);

    // One instance gone: every read is still answered, by the other one.
    instances[0]->Kill();
    int answered = 0;
    // Several requests in a row, because a single one might happen to go to the surviving instance
    // and prove nothing about retries.
    for (int i = 0; i < 6; ++i)
        answered += balancer->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt)).success();
    EXPECT_EQ(answered, 6);

    // None left: nginx's own answer is the envelope, not an HTML page.
    instances[1]->Kill();
    auto reply = balancer->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt));
    EXPECT_EQ(reply.status, 502);
    // Only the beginning is compared, so a charset behind the type is allowed.
    EXPECT_EQ(reply.contentType.rfind("application/json", 0), 0u) << reply.contentType;
    EXPECT_FALSE(reply.success());
    EXPECT_EQ(reply.statusText(), "Service unavailable");
}

TEST(ServiceClusterStart, AnInstanceStartsWithoutItsDatabaseAndServesOnceItIsBack) {
    TestPostgres postgres;
    ASSERT_TRUE(postgres.running());
    // The database is requested while the server still runs; only then is the server paused, so
    // the service meets a url that is valid but does not answer.
    const std::string url = postgres.Database("skarvo_late");
    ASSERT_TRUE(postgres.Pause());
    ServiceProcess service(nlohmann::json{{"databaseUrl", url}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());

    auto health = client.Get("/health");
    EXPECT_EQ(health.status, 503);
    // An instance that has not reached its database since it started reports this text, while one
    // that lost a working database says "Database not writable" in the test above.
    EXPECT_EQ(health.statusText(), "Database not reachable");
    auto countries = client.Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt));
    EXPECT_FALSE(countries.success());
    EXPECT_EQ(countries.statusText(), "Storage failure");

    ASSERT_TRUE(postgres.Resume());
    // The instance is not restarted: it has ten seconds to find the database by itself, and the
    // loop ends at the first healthy answer.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         health.status != 200 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        health = client.Get("/health");
    }
    EXPECT_EQ(health.status, 200) << health.body;
    // Created and seeded by the instance that waited for it.
    EXPECT_TRUE(client.Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt)).success());
    auto save = client.Post("/app/SaveAndSandScene.aspx", SaveForm("anna@example.com", "{\"n\":1}"));
    ASSERT_TRUE(save.success()) << save.body;
    EXPECT_EQ(LoadScene(client, save.json["sceneID"]), "{\"n\":1}");
}
