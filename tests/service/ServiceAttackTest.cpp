// The service under attack on loopback, bounded in count and time: idle and
// slow connections, connection floods from one address, many ranges, held
// back bodies, and kill -9 in the middle of a burst of saves.
#include "RawConnection.h"
#include "RunningService.h"

#include "platform/system/Base64Encoding.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so only differences between two
    // calls mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Keys and values are escaped one by one, so an & or = inside a value cannot split the field. The
// separator is left out while the body is still empty.
std::string FormBody(const Fields& fields) {
    std::string body;
    for (auto& [key, value] : fields)
        body += (body.empty() ? "" : "&") + ServiceClient::Escape(key) + "=" + ServiceClient::Escape(value);
    return body;
}

std::string PostRequest(const std::string& path, const std::string& body, const std::string& extraHeaders = "") {
    // extraHeaders goes in directly before Content-Length, so it must be empty or consist of whole
    // lines that each end in \r\n.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A countries request on a fresh connection; the time to its answer in ms, or -1.
int64_t ProbeMs(int port, const std::string& from = "") {
    RawConnection probe(port, from);
    if (!probe.Connected()) return -1;
    // The clock starts once the connection stands, so the result covers request and answer but not
    // the connecting. A refused connection, another status than 200 and an envelope without
    // success all give -1, which lets callers test for a negative number.
    const int64_t start = NowMs();
    probe.Send(PostRequest("/app/getCountries.aspx", FormBody(ServiceClient::GuidSigned(ServiceDefaults::salt))));
    auto reply = probe.Read(5000);
    if (reply.status != 200 || reply.body.find("\"success\":true") == std::string::npos) return -1;
    return NowMs() - start;
}

// The length 11 is needed because the literal holds zero bytes: without it the string would end
// after the first four. With the filler and the two closing bytes the picture has 613 bytes.
const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(600, '\x55') + "\xFF\xD9";

Fields SaveFields(const std::string& email, const std::string& sceneData) {
    // The token signs the address, and tokenID and email carry that same address; the service
    // refuses a save where they differ. tekst is already percent-encoded here, before the form's
    // own escaping is applied to it.
    return {{"tokenID", email},
            {"token", ServiceClient::Md5Token(email, ServiceDefaults::salt)},
            {"sceneData", sceneData},
            {"tekst", "%3Cp%3Ehi%3C%2Fp%3E"},
            {"image", Base64Encoding::Encode(jpeg)},
            {"email", email}};
}

}  // namespace

TEST(ServiceAttack, IdleAndSlowConnectionsDoNotStarveAProbe) {
    // This end of 2,000 connections needs as many descriptors.
    if (RawConnection::RaiseDescriptorLimit() < 2200) GTEST_SKIP() << "the descriptor limit is below 2,200";
    // All connections come from one address, so the limit per client must lie well above 2,000 or
    // the service would refuse them before the test begins.
    ServiceProcess service(nlohmann::json{{"maxConnectionsPerClient", 5000}});
    ASSERT_TRUE(service.Start()) << service.Log();
    // The vector owns the connections and so keeps them open while the probes run.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 2000; ++i) {
        auto connection = std::make_unique<RawConnection>(service.port());
        ASSERT_TRUE(connection->Connected()) << i;
        // Half never speak, half send one header line and stop there.
        if (i % 2) connection->Send("POST /app/getCountries.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        idle.push_back(std::move(connection));
    }
    int64_t slowest = 0;
    for (int i = 0; i < 5; ++i) {
        // The probes run one after the other, each on a new connection, so each one also needs the
        // service to accept a connection beside the 2,000 held ones.
        int64_t ms = ProbeMs(service.port());
        ASSERT_GE(ms, 0) << "probe " << i << " got no answer";
        slowest = std::max(slowest, ms);
    }
    // A starved server gives no answer at all; the latency target is the benchmark's.
    EXPECT_LT(slowest, 2000);
    std::cout << "slowest of 5 probes beside 2000 idle connections: " << slowest << " ms\n";
    EXPECT_TRUE(service.IsRunning());
}

TEST(ServiceAttack, OneAddressGetsItsShareOfConnectionsOthersStillGetIn) {
    RawConnection::RaiseDescriptorLimit();
    ServiceProcess service(nlohmann::json{{"maxConnectionsPerClient", 64}});
    ASSERT_TRUE(service.Start()) << service.Log();
    std::vector<std::unique_ptr<RawConnection>> flood;
    // These 64 connections fill the whole share of the default address without sending anything.
    for (int i = 0; i < 64; ++i)
        flood.push_back(std::make_unique<RawConnection>(service.port()));
    // A second loopback address has a share of its own, so its request must be answered while the
    // first address is full.
    ASSERT_GE(ProbeMs(service.port(), "127.0.0.2"), 0);
    RawConnection extra(service.port());
    // Nothing was sent on this 65th connection: the 503 comes unasked, on the strength of the
    // address alone.
    auto refused = extra.Read(3000);
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("Too many connections"), std::string::npos) << refused.body;
    // A freed slot is usable again.
    flood.pop_back();
    int64_t ms = -1;
    // The service learns of the closed connection a little later, so the probe is repeated, with
    // pauses of 1 second in total. Until the slot is free a refused probe gives -1 and the loop
    // goes on.
    for (int i = 0; i < 40 && ms < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ms = ProbeMs(service.port());
    }
    EXPECT_GE(ms, 0);
}

TEST(ServiceAttack, SlowHeadersIdleKeepAliveAndLongKeepAliveAreCut) {
    ServiceProcess service(
        nlohmann::json{{"headerTimeoutSeconds", 1}, {"keepAliveSeconds", 1}, {"keepAliveMaxRequests", 3}});
    ASSERT_TRUE(service.Start()) << service.Log();

    RawConnection slow(service.port());
    slow.Send("POST /app/getCountries.aspx HTTP/1.1\r\n");
    // The second line comes half a second into the one second allowed for headers. The empty line
    // that would end them is never sent, so the request stays incomplete.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    slow.Send("Host: 127.0.0.1\r\n");
    EXPECT_TRUE(slow.ClosedWithin(3000)) << "a header dripping in was not cut";

    RawConnection kept(service.port());
    const std::string request =
        PostRequest("/app/getCountries.aspx", FormBody(ServiceClient::GuidSigned(ServiceDefaults::salt)));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(kept.Send(request));
        auto reply = kept.Read(3000);
        ASSERT_EQ(reply.status, 200) << i;
        // Comparing the two truth values checks both directions: answers 1 and 2 must not announce
        // the close, and answer 3, which reaches keepAliveMaxRequests, must.
        EXPECT_EQ(reply.Header("Connection") == "close", i == 3) << i << reply.headers;
    }
    EXPECT_TRUE(kept.ClosedWithin(3000));

    RawConnection idle(service.port());
    // Only one of the three allowed requests is used here, so the close has to come from
    // keepAliveSeconds and not from the request count.
    ASSERT_TRUE(idle.Send(request));
    ASSERT_EQ(idle.Read(3000).status, 200);
    EXPECT_TRUE(idle.ClosedWithin(3000)) << "an idle keep-alive connection stayed open";
}

TEST(ServiceAttack, ContinueRequestsChunkedBodiesAndPipelinedRequestsAreServed) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start()) << service.Log();
    const std::string body = FormBody(ServiceClient::GuidSigned(ServiceDefaults::salt));

    RawConnection expecting(service.port());
    // Only the headers go out here. The body waits for the interim answer 100, as a client that
    // sends this Expect header does, and the final 200 follows on the same connection.
    expecting.Send(
        "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(expecting.Read(3000).status, 100);
    expecting.Send(body);
    EXPECT_EQ(expecting.Read(3000).status, 200);

    RawConnection chunked(service.port());
    std::string request =
        "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    // The body is cut into chunks of 7 bytes, with a shorter last one where the length is no
    // multiple of 7: 16 bytes would go out as 7, 7 and 2. This splits field names and values at
    // arbitrary places, so the service must join the chunks before it reads the form.
    for (size_t at = 0; at < body.size(); at += 7) {
        std::string piece = body.substr(at, 7);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        request += size + piece + "\r\n";
    }
    // The chunk of size 0 and the empty line after it end the body; without them the service would
    // go on waiting for more.
    chunked.Send(request + "0\r\n\r\n");
    auto reply = chunked.Read(3000);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("\"success\":true"), std::string::npos) << reply.body;

    RawConnection pipelined(service.port());
    const std::string one = PostRequest("/app/getCountries.aspx", body);
    // Three complete requests go out in one send, before any answer is read. Each must get its own
    // answer on this connection.
    pipelined.Send(one + one + one);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pipelined.Read(3000).status, 200) << i;

    // More small requests in one read than the event loop answers in one turn.
    RawConnection flood(service.port());
    std::string requests;
    // These are GET requests without a body because a 404 for them leaves the connection open. A
    // POST to an unknown path would end it at the first answer.
    for (int i = 0; i < 40; ++i)
        requests += "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n";
    flood.Send(requests);
    // ASSERT stops at the first answer that fails to come, instead of waiting out the time for
    // each of the remaining ones.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(flood.Read(3000).status, 404) << i;
}

TEST(ServiceAttack, AnswersAreFramedForTheRequestsVersionAndConnection) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start()) << service.Log();
    const std::string body = FormBody(ServiceClient::GuidSigned(ServiceDefaults::salt));
    auto post = [&](const std::string& path, const std::string& version, const std::string& connection) {
        return "POST " + path + " " + version + "\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
               connection + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        std::string request;
        int status;
        const char* connection;  // the answer's Connection field
        bool staysOpen;
    };
    const Case cases[] = {
        {post("/app/getCountries.aspx", "HTTP/1.1", ""), 200, "", true},
        {post("/app/getCountries.aspx", "HTTP/1.1", "Connection: close\r\n"), 200, "close", false},
        {post("/app/getCountries.aspx", "HTTP/1.0", ""), 200, "", false},
        {post("/app/getCountries.aspx", "HTTP/1.0", "Connection: keep-alive\r\n"), 200, "keep-alive", true},
        // A body nobody reads ends the connection.
        {post("/app/nothing.aspx", "HTTP/1.1", ""), 404, "close", false},
        {"GET /nothing.json HTTP/1.1\r\nHost: x\r\n\r\n", 404, "", true},
    };
    const std::regex imfDate(
        "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] [A-Z][a-z]{2} [0-9]{4} "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT");
    for (const auto& c : cases) {
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.Send(c.request));
        auto reply = connection.Read(3000);
        EXPECT_EQ(reply.status, c.status) << c.request;
        EXPECT_EQ(reply.Header("Connection"), c.connection) << c.request;
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size())) << c.request;
        EXPECT_TRUE(std::regex_match(reply.Header("Date"), imfDate)) << reply.Header("Date");
        EXPECT_NE(reply.body.find("\"success\":" + std::string(c.status == 200 ? "true" : "false")), std::string::npos)
            << reply.body;
        EXPECT_EQ(connection.ClosedWithin(300), !c.staysOpen) << c.request;
    }
}

TEST(ServiceAttack, RangesAreIgnoredOnTheApiAndSingleOnlyOnFiles) {
    std::string web = ServiceProcess::MakeTempFolder();
    std::string bytes;
    for (int i = 0; i < 102400; ++i)
        bytes += static_cast<char>('a' + i % 26);
    std::ofstream(web + "/file.bin", std::ios::binary) << bytes;
    ServiceProcess service(nlohmann::json{{"staticDir", web}});
    ASSERT_TRUE(service.Start()) << service.Log();
    const int port = service.port();
    auto get = [&](const std::string& path, const std::string& range) {
        RawConnection c(port);
        c.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n\r\n");
        return c.Read(5000);
    };

    RawConnection api(port);
    api.Send(PostRequest("/app/getCountries.aspx", FormBody(ServiceClient::GuidSigned(ServiceDefaults::salt)),
                         "Range: bytes=0-9\r\n"));
    auto whole = api.Read(3000);
    EXPECT_EQ(whole.status, 200);
    EXPECT_NE(whole.body.find("\"country\""), std::string::npos);
    auto picture = get("/pictures/logo_showroom.png", "bytes=0-9");
    EXPECT_EQ(picture.status, 200);
    EXPECT_GT(picture.body.size(), 10u);

    struct RangeCase {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    };
    const RangeCase cases[] = {
        {"bytes=10-19", 206, bytes.substr(10, 10), "bytes 10-19/102400"},
        {"bytes=-5", 206, bytes.substr(102395), "bytes 102395-102399/102400"},
        {"bytes=102390-", 206, bytes.substr(102390), "bytes 102390-102399/102400"},
        {"bytes=102400-", 416, "", "bytes */102400"},
        {"bytes=5-1", 200, bytes, ""},
        {"bytes=0-1,5-6", 200, bytes, ""},
    };
    for (auto& c : cases) {
        auto reply = get("/file.bin", c.range);
        EXPECT_EQ(reply.status, c.status) << c.range;
        if (c.status != 416) {
            EXPECT_EQ(reply.body, c.body) << c.range;
        }
        EXPECT_EQ(reply.Header("Content-Range"), c.contentRange) << c.range;
    }

    // Thousands of ranges, sent by many clients that never read: one plain answer each.
    std::string many = "bytes=0-";
    for (int i = 0; i < 1500; ++i)
        many += ",0-";
    const double before = RawConnection::ResidentMb(service.pid());
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 100; ++i) {
        readers.push_back(std::make_unique<RawConnection>(port));
        readers.back()->Send("GET /file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + many + "\r\n\r\n");
        readers.push_back(std::make_unique<RawConnection>(port));
        readers.back()->Send("GET /pictures/logo_showroom.png HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + many +
                             "\r\n\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double after = RawConnection::ResidentMb(service.pid());
    EXPECT_LT(after - before, 50) << before << " MB before, " << after << " MB after";
    auto reply = readers.front()->Read(5000);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), bytes.size());
    EXPECT_GE(ProbeMs(port), 0);
    fs::remove_all(web);
}

TEST(ServiceAttack, HeldBackBodiesStayInsideTheMemoryBudget) {
    RawConnection::RaiseDescriptorLimit();
    // The budget of 128 MiB has room for eight whole bodies of 15 MiB, while 64 clients together
    // offer 960 MiB. The raised connection limit makes sure that the budget does the refusing.
    ServiceProcess service(nlohmann::json{{"bodyBudgetBytes", 128 << 20}, {"maxConnectionsPerClient", 1000}});
    ASSERT_TRUE(service.Start()) << service.Log();
    const int port = service.port();
    // 15 MiB stays below the 16 MiB allowed for one request, so no body is refused for its own
    // size.
    const size_t bodySize = 15u << 20;
    const std::string email = "anna@example.com";

    // Each client sends all of a 15 MB body but its last byte.
    auto holdBack = [&](bool rightToken, int count) {
        // All slots exist before the first thread starts. Each thread uses only its own element
        // and the vector never grows, so no lock is needed.
        std::vector<std::unique_ptr<RawConnection>> clients(count);
        std::vector<std::thread> senders;
        const std::string token = rightToken ? ServiceClient::Md5Token(email, ServiceDefaults::salt) : "0";
        // The token stands before the large field, so the service can check it while the rest of
        // the body is still on its way.
        const std::string head = "tokenID=" + ServiceClient::Escape(email) + "&token=" + token + "&sceneData=";
        // The head and the filler together come to bodySize - 1 bytes, so the announced length is
        // never reached and the request never completes.
        const std::string filler(bodySize - head.size() - 1, 'a');
        for (int i = 0; i < count; ++i) {
            clients[i] = std::make_unique<RawConnection>(port);
            senders.emplace_back([&, i] {
                clients[i]->Send(
                    "POST /app/SaveAndSandScene.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(bodySize) + "\r\n\r\n" + head);
                // The result is not checked, because a service that refuses the request may close
                // the connection while the filler is still going out.
                clients[i]->Send(filler);
            });
        }
        // The threads use local variables of this lambda by reference, so they must be finished
        // before it returns.
        for (auto& t : senders)
            t.join();
        return clients;
    };

    auto refusedEarly = holdBack(false, 64);
    int invalid = 0;
    for (auto& c : refusedEarly)
        invalid += c->Read(3000).body.find("Invalid token") != std::string::npos;
    // The last byte was never sent, so an answer at this point proves that the decision was made
    // on a partial body.
    EXPECT_EQ(invalid, 64) << "a wrong token was not refused before the body was in";
    refusedEarly.clear();

    auto held = holdBack(true, 64);
    // Memory is measured while the 64 connections are still open. The 80 MB on top of the budget
    // leave room for the process itself.
    const double rss = RawConnection::ResidentMb(service.pid());
    EXPECT_LT(rss, 128 + 80) << "resident memory with 64 held-back bodies: " << rss << " MB";
    std::cout << "resident memory with 64 held-back 15 MB bodies: " << rss << " MB (budget 128 MB)\n";
    int busy = 0;
    for (auto& c : held) {
        // A body that is still being held gets no answer, so the short wait keeps the round over
        // 64 clients below about 13 seconds.
        auto reply = c->Read(200);
        busy += reply.status == 503;
    }
    EXPECT_GT(busy, 0) << "no body was refused, so the budget was never reached";
    EXPECT_GE(ProbeMs(port), 0);
    // Destroying the connections gives the service the chance to release the memory their bodies
    // took from the budget.
    held.clear();
    // Once the held bodies are gone, a full-size save fits again.
    std::string scene = "{\"pad\":\"" + std::string(10u << 20, 'x') + "\"}";
    ServiceClient client(port);
    bool saved = false;
    // The service notices the closed connections within moments.
    for (int i = 0; i < 30 && !saved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        saved = client.Post("/app/SaveAndSandScene.aspx", SaveFields(email, scene)).success();
    }
    EXPECT_TRUE(saved);
}

TEST(ServiceAttack, KillDuringABurstOfSavesLosesNoAnsweredSaveAndSendsEachMailOnce) {
    std::string folder = ServiceProcess::MakeTempFolder();
    // Zero lifts both limits. The burst comes from one client address and goes to one recipient,
    // so the limits would otherwise refuse most of it.
    const nlohmann::json config{{"saveLimitPerClient", 0}, {"saveLimitPerRecipient", 0}};
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> answered;
    {
        // The folder is passed in so that it outlives this process and the second service finds
        // the same database and outbox. The block ends the first service object before the second
        // one starts.
        ServiceProcess first(config, folder);
        ASSERT_TRUE(first.Start()) << first.Log();
        std::atomic<bool> stop{false};
        std::vector<std::thread> savers;
        for (int t = 0; t < 4; ++t)
            savers.emplace_back([&, t] {
                ServiceClient client(first.port());
                for (int i = 0; !stop; ++i) {
                    // The saver and the counter make each scene's data unique, so a mix-up between
                    // two saves would show. The padding varies with the counter: n = 1 gives
                    // 20,097 characters, and the length stays between 20,000 and 24,999.
                    std::string data = "{\"saver\":" + std::to_string(t) + ",\"n\":" + std::to_string(i) +
                                       ",\"pad\":\"" + std::string(20000 + i * 97 % 5000, 'p') + "\"}";
                    auto reply = client.Post("/app/SaveAndSandScene.aspx", SaveFields("anna@example.com", data));
                    // Only saves whose success reached the client are recorded. A save cut off by
                    // the kill may be stored or lost, and the test makes no claim about it.
                    if (reply.success()) {
                        std::lock_guard lock(mutex);
                        answered.emplace_back(reply.json["sceneID"], data);
                    }
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // The kill comes before the stop flag, so the savers are still posting when the process
        // dies. Their later posts fail and are not recorded, until the flag ends the loops.
        first.Kill();
        stop = true;
        for (auto& t : savers)
            t.join();
    }
    // Without at least one answered save the loops below would have nothing to check and the test
    // would pass emptily.
    ASSERT_GT(answered.size(), 0u);

    ServiceProcess second(config, folder);
    ASSERT_TRUE(second.Start()) << second.Log();
    const std::string db = second.DatabasePath();
    // Mails that were stored but not yet sent at the kill must go out after the restart, so the
    // test waits until no row is left in another state.
    EXPECT_EQ(WaitForCount(db, "SELECT COUNT(*) FROM mails WHERE state <> 'sent'", 0), 0) << second.Log();
    // This looks for scenes with no origin that have no mail row. There must be none, so the kill
    // cannot have left a scene stored without its mail.
    EXPECT_EQ(WaitForCount(db,
                           "SELECT COUNT(*) FROM scenes WHERE origin IS NULL AND id NOT IN "
                           "(SELECT scene_id FROM mails)",
                           0),
              0);
    ServiceClient client(second.port());
    for (auto& [id, data] : answered) {
        // A scene is fetched with a token over its own ID, and the data must come back exactly as
        // it was sent.
        auto reply = client.Post("/app/getScene.aspx",
                                 {{"token", ServiceClient::Md5Token(id, ServiceDefaults::salt)}, {"sceneID", id}});
        ASSERT_TRUE(reply.success()) << id;
        EXPECT_EQ(reply.json["sceneData"].get<std::string>(), data) << id;
    }
    auto files = FilesIn(second.OutboxPath(), ".eml");
    // Saves that were stored but never answered have mails too, so the number of files is compared
    // with the table and not with the answered saves.
    EXPECT_EQ(static_cast<long long>(files.size()), CountRows(db, "mails"));
    EXPECT_TRUE(FilesIn(second.OutboxPath(), ".tmp").empty());
    for (auto& [id, data] : answered) {
        // The scene ID is part of the mail's file name. Zero copies would mean a lost mail, and
        // two would mean that the restart sent one again.
        int copies = 0;
        for (auto& f : files)
            copies += f.find(id) != std::string::npos;
        EXPECT_EQ(copies, 1) << id;
    }
    std::cout << answered.size() << " answered saves before kill -9, " << files.size() << " mails after restart\n";
    second.Stop();
    fs::remove_all(folder);
}

TEST(ServiceAttack, BehindATrustedProxyEachForwardedClientHasItsOwnLimitAndNobodyElseCanForgeOne) {
    ServiceProcess service({{"saveLimitPerClient", 10},
                            {"saveLimitPerRecipient", 0},
                            {"maxConnectionsPerClient", 2},
                            {"trustedProxies", {"127.0.0.1"}}});
    ASSERT_TRUE(service.Start()) << service.Log();
    // Makes 12 saves from one address with the header that forwarded(i) gives, and counts how many
    // were stored. Each connection is gone before the next one opens, so the limit of 2
    // connections does not interfere.
    auto saves = [&](const std::string& from, const std::function<std::string(int)>& forwarded) {
        int stored = 0;
        for (int i = 0; i < 12; ++i) {
            RawConnection connection(service.port(), from);
            const std::string header = forwarded(i);
            connection.Send(PostRequest("/app/SaveAndSandScene.aspx", FormBody(SaveFields("anna@example.com", "{}")),
                                        header.empty() ? "" : "X-Forwarded-For: " + header + "\r\n"));
            stored += connection.Read(5000).body.find("\"success\":true") != std::string::npos;
        }
        return stored;
    };
    struct Case {
        const char* from;
        std::function<std::string(int)> forwarded;
    };
    const Case cases[] = {
        // The proxy's own entry is the last one; what the client wrote before it is not believed.
        {"127.0.0.1", [](int) { return "198.51.100.1"; }},
        {"127.0.0.1", [](int i) { return "10.0.0." + std::to_string(i) + ", 198.51.100.2"; }},
        {"127.0.0.1", [](int) { return ""; }},
        // From anyone else the header is ignored: new addresses in it buy no saves.
        {"127.0.0.2", [](int i) { return "198.51.100." + std::to_string(100 + i); }},
    };
    for (auto& c : cases)
        EXPECT_EQ(saves(c.from, c.forwarded), 10) << c.from << " " << c.forwarded(1);

    // The proxy's connections are not held to one client's share.
    std::vector<std::unique_ptr<RawConnection>> held;
    // Four held connections and the probe make five from the proxy's address, against a limit of 2
    // for an ordinary client.
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<RawConnection>(service.port(), "127.0.0.1"));
    EXPECT_GE(ProbeMs(service.port(), "127.0.0.1"), 0);
}

TEST(ServiceAttack, ABadTokenFloodIsLoggedOnceASecondWithItsCount) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start()) << service.Log();
    const auto logBefore = fs::file_size(service.LogPath());
    Fields forged = ServiceClient::GuidSigned(ServiceDefaults::salt);
    for (auto& [name, value] : forged)
        if (name == "token") value = std::string(32, '0');
    const std::string request = PostRequest("/app/getCountries.aspx", FormBody(forged));
    std::string batch;
    for (int i = 0; i < 100; ++i)
        batch += request;
    RawConnection flood(service.port());
    int refused = 0;
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(flood.Send(batch));
        for (int i = 0; i < 100; ++i)
            refused += flood.Read(5000).body.find("Invalid token") != std::string::npos;
    }
    EXPECT_EQ(refused, 5000);
    // The summary of the last second is written within a second after it.
    std::string log;
    for (auto until = NowMs() + 3000; NowMs() < until;) {
        log = service.Log();
        if (log.find("more times in the last second") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(log.find("getCountries refused: Invalid token ("), std::string::npos) << log;
    const auto grown = fs::file_size(service.LogPath()) - logBefore;
    std::cout << "log growth for 5,000 bad tokens: " << grown << " bytes\n";
    // One line a second and its summary, not a line per request.
    EXPECT_LT(grown, 20000u);
}

TEST(ServiceAttack, UnsignedBodiesGetASmallShareAndASignedSaveStillFits) {
    // A 64 MiB budget: each address may hold 4 MiB of bodies whose token it has not shown.
    ServiceProcess service(nlohmann::json{{"bodyBudgetBytes", 64 << 20}});
    ASSERT_TRUE(service.Start()) << service.Log();
    const int port = service.port();
    // 28 bodies without a token from 4 addresses, 3.75 MiB each sent and the rest held back:
    // let in, they would leave no room for the save.
    const size_t sent = 15u << 18;
    const std::string head =
        "POST /app/SaveAndSandScene.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(16u << 20) + "\r\n\r\nsceneData=";
    const std::string filler(sent, 'a');
    std::vector<std::unique_ptr<RawConnection>> held;
    std::vector<std::thread> senders;
    for (int i = 0; i < 28; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.0." + std::to_string(2 + i % 4)));
        senders.emplace_back([&, i] { held[i]->Send(head + filler); });
    }
    for (auto& t : senders)
        t.join();

    std::string scene = "{\"pad\":\"" + std::string(1u << 20, 'x') + "\"}";
    auto save = ServiceClient(port).Post("/app/SaveAndSandScene.aspx", SaveFields("anna@example.com", scene));
    EXPECT_TRUE(save.success()) << save.body;
    int busy = 0;
    for (auto& c : held)
        busy += c->Read(1000).status == 503;
    EXPECT_GT(busy, 0);
    const std::string metrics = ServiceClient(port).Get("/metrics").body;
    EXPECT_NE(metrics.find("skarvo_body_refusals_total{budget=\"unsigned\"} "), std::string::npos);
    EXPECT_EQ(metrics.find("skarvo_body_refusals_total{budget=\"unsigned\"} 0\n"), std::string::npos) << metrics;
    const size_t at = metrics.find("skarvo_body_bytes{signed=\"no\"} ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LE(std::stoll(metrics.substr(at + 32)), 16ll << 20);
    std::cout << "unsigned 3.75 MiB bodies refused with 503: " << busy << " of 28\n";
}

TEST(ServiceAttack, SlowBodiesBeyondTheConnectionMemoryCeilingAreRefusedAndLoggedOnce) {
    // 1 MiB of read buffers: sixteen bodies in progress at once.
    ServiceProcess service(nlohmann::json{{"connectionMemoryBytes", 1 << 20}});
    ASSERT_TRUE(service.Start()) << service.Log();
    const std::string slow =
        "POST /app/getCountries.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nto";
    std::vector<std::unique_ptr<RawConnection>> slowBodies;
    for (int i = 0; i < 16; ++i) {
        slowBodies.push_back(std::make_unique<RawConnection>(service.port()));
        slowBodies.back()->Send(slow);
    }
    // All sixteen hold their buffers before more come.
    ServiceClient metricsClient(service.port());
    const std::string full = "skarvo_connection_buffer_bytes 1048576\n";
    std::string metrics;
    for (auto until = NowMs() + 3000; NowMs() < until;) {
        metrics = metricsClient.Get("/metrics").body;
        if (metrics.find(full) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(metrics.find(full), std::string::npos) << metrics;
    int refused = 0;
    for (int i = 0; i < 4; ++i) {
        RawConnection extra(service.port());
        extra.Send(slow);
        auto reply = extra.Read(3000);
        refused += reply.status == 503 && reply.body.find("Server busy") != std::string::npos;
    }
    EXPECT_EQ(refused, 4);
    const std::string log = service.Log();
    const std::string line = "connection buffers reached their ceiling";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    metrics = metricsClient.Get("/metrics").body;
    EXPECT_NE(metrics.find("skarvo_body_refusals_total{budget=\"connections\"} 4\n"), std::string::npos) << metrics;
    // Once they are gone, bodies are taken again.
    slowBodies.clear();
    int64_t ms = -1;
    for (int i = 0; i < 40 && ms < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ms = ProbeMs(service.port());
    }
    EXPECT_GE(ms, 0);
}
