// Refused requests: each gets the JSON envelope with success false and a
// clear status, the service keeps serving, and nothing stored changes.
#include "RawConnection.h"
#include "RunningService.h"

#include "platform/system/Base64Encoding.h"
#include "platform/system/TokenHash.h"
#include "service/SceneId.h"

#include <algorithm>

namespace {

// Sends malformed, wrongly signed and oversized requests to a running service and compares the
// HTTP status, envelope and status text with exact expectations. BadCases builds a table from the
// salt, and the first test replays it in two body encodings between two row counts. Requests that
// the ordinary client would not form go through RawConnection as literal bytes. The remaining
// tests restart the service with low save limits, drop a table under it, or sign an overlong text.
// Several tests finish with one valid request to show that the service still answers after the
// refusals.
struct BadCase {
    // Printed with failed expectations, since the cases share one loop and a line number alone
    // would not tell which one failed.
    std::string name;
    std::string path;
    // Sent in this order. A case for a missing field leaves the pair out, which is different from
    // sending it with an empty value.
    Fields fields;
    // Compared as a whole string, so any rewording of the service's status text has to be repeated
    // here.
    std::string status;
};

// The lambda takes unsigned char because std::toupper is undefined for negative char values. Used
// on a correct token to show that the comparison is case-sensitive.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// tokenID and email are separate parameters so that a case can make them disagree. The default
// sceneData and image are acceptable ones, which leaves the part a case changes as the only reason
// for a refusal.
Fields SaveForm(const std::string& tokenId, const std::string& token, const std::string& email,
                const std::string& sceneData = R"({"seriesID":1,"products":[],"drivers":0,"faders":0})",
                const std::string& image = Base64Encoding::Encode(std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg")) {
    // The order matters to BadCases, which removes the image by its position, index 4.
    return {{"tokenID", tokenId},     {"token", token},
            {"sceneData", sceneData}, {"tekst", ServiceClient::EscapeBody("<p>body</p>")},
            {"image", image},         {"email", email}};
}

// Each entry is meant to be right except in one respect, so the expected status shows which check
// refused it. The GUIDs and scene ids are generated on each call, while the salt must be the one
// the running service uses, or the signed cases would all end in "Invalid token".
std::vector<BadCase> BadCases(const std::string& salt) {
    auto md5 = [&](const std::string& text) { return ServiceClient::Md5Token(text, salt); };
    const std::string g = ServiceClient::Guid();
    const std::string texts = ServiceDefaults::textPath;
    const std::string textSalt = ServiceDefaults::textSalt;
    const std::string time = "14:03:22";
    const std::string knownAddress = "anna@example.com";
    // Freshly generated and never saved, so it has the form of a real id and the request gets as
    // far as the lookup, giving "Scene not found".
    std::string unknownScene = SceneId::Generate();
    std::string sqlScene = "' OR '1'='1";
    // Signs whatever address it is given, even a malformed one, so the token is right and the
    // refusal has to come from the address or another field.
    auto save = [&](const std::string& email) { return SaveForm(email, md5(email), email); };
    Fields noImage = save(knownAddress);
    noImage.pop_back();
    // After pop_back has taken off email at index 5, index 4 is the image. With email put back,
    // the form holds tokenID, token, sceneData, tekst and email in their usual order.
    noImage.erase(noImage.begin() + 4);
    noImage.push_back({"email", knownAddress});
    // Takes the form by value and returns the changed copy. A key that is not in the form changes
    // nothing and raises no error, so a misspelt key would send a valid save.
    auto withField = [](Fields f, const std::string& key, const std::string& value) {
        // The binding is by reference; with a plain auto the assignment would change a copy of the
        // pair and the form would stay as it was.
        for (auto& [k, v] : f)
            if (k == key) v = value;
        return f;
    };

    // Some values are chosen with care. 4294967297 is 2^32 + 1, which would become country 1 if
    // cut to 32 bits. The strings holding a NUL pass their length, 22 and 11, because a plain
    // literal would end at the NUL: the first would shrink to the valid {"seriesID":1}. \xC0\xAF
    // is a two-byte form of "/", which UTF-8 forbids. The nested arrays are balanced, so only
    // their depth of 5000 is at fault. The SQL cases carry right tokens, so their text reaches the
    // check or lookup behind the token.
    return {
        {"token missing", "/app/getCountries.aspx", {{"tokenID", g}}, "Missing field: token"},
        {"tokenID missing", "/app/getLanguages.aspx", {{"token", md5(g)}}, "Missing field: tokenID"},
        {"wrong token", "/app/getCountries.aspx", {{"tokenID", g}, {"token", std::string(32, '0')}}, "Invalid token"},
        {"token for another text",
         "/app/getCountries.aspx",
         {{"tokenID", g}, {"token", md5(ServiceClient::Guid())}},
         "Invalid token"},
        {"token with another salt",
         "/app/getLanguages.aspx",
         {{"tokenID", g}, {"token", ServiceClient::Md5Token(g, "not-the-shared-salt!")}},
         "Invalid token"},
        {"token in upper case", "/app/getLanguages.aspx", {{"tokenID", g}, {"token", Upper(md5(g))}}, "Invalid token"},
        {"country id not a number", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "abc"}}),
         "Invalid country id"},
        {"country id with SQL", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "1 OR 1=1"}}),
         "Invalid country id"},
        {"country id empty", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", ""}}),
         "Invalid country id"},
        {"country id beyond 32 bits", "/app/getPricelist.aspx",
         ServiceClient::GuidSigned(salt, {{"countryID", "4294967297"}}), "Invalid country id"},
        {"country unknown", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "42"}}),
         "Unknown country"},
        {"country id missing", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt), "Missing field: countryID"},
        {"dealer address with SQL",
         "/app/getDealer.aspx",
         {{"tokenID", "4. maj 2024"}, {"dealerEmail", "x' OR '1'='1"}, {"token", md5("4. maj 2024")}},
         "Unknown dealer"},
        {"dealer address missing",
         "/app/getDealer.aspx",
         {{"tokenID", "4. maj 2024"}, {"token", md5("4. maj 2024")}},
         "Missing field: dealerEmail"},
        {"gallery dealer with SQL", "/app/getSceneGallery.aspx",
         ServiceClient::GuidSigned(salt, {{"dealer", "'; DELETE FROM gallery; --"}}), "Unknown dealer"},
        {"gallery dealer missing", "/app/getSceneGallery.aspx", ServiceClient::GuidSigned(salt),
         "Missing field: dealer"},
        {"scene unknown",
         "/app/getScene.aspx",
         {{"token", md5(unknownScene)}, {"sceneID", unknownScene}},
         "Scene not found"},
        {"scene id with SQL",
         "/app/getScene.aspx",
         {{"token", md5(sqlScene)}, {"sceneID", sqlScene}},
         "Scene not found"},
        {"scene token for another id",
         "/app/getScene.aspx",
         {{"token", md5(SceneId::Generate())}, {"sceneID", unknownScene}},
         "Invalid token"},
        {"scene id missing", "/app/getScene.aspx", {{"token", md5(unknownScene)}}, "Missing field: sceneID"},
        {"texts signed with MD5 instead",
         texts,
         {{"tokenID", time}, {"languageID", "1"}, {"token", TokenHash::Make(time, textSalt, 0)}},
         "Invalid token"},
        {"texts signed with the shared salt",
         texts,
         {{"tokenID", time}, {"languageID", "1"}, {"token", TokenHash::Make(time, salt, 2)}},
         "Invalid token"},
        {"texts language with SQL",
         texts,
         {{"tokenID", time}, {"languageID", "1; DROP TABLE texts"}, {"token", TokenHash::Make(time, textSalt, 2)}},
         "Invalid language id"},
        {"texts language unknown",
         texts,
         {{"tokenID", time}, {"languageID", "7"}, {"token", TokenHash::Make(time, textSalt, 2)}},
         "Unknown language"},
        {"save malformed address", "/app/SaveAndSandScene.aspx", save("not-an-address"), "Invalid e-mail address"},
        {"save address with header break", "/app/SaveAndSandScene.aspx",
         save("anna@example.com\r\nBcc: eve@example.com"), "Invalid e-mail address"},
        {"save quoted address with line feed", "/app/SaveAndSandScene.aspx", save("\"anna\nBcc: x\"@example.com"),
         "Invalid e-mail address"},
        {"save address with SQL", "/app/SaveAndSandScene.aspx", save("x'; DROP TABLE scenes; --@example.com"),
         "Invalid e-mail address"},
        {"save tokenID other than the address", "/app/SaveAndSandScene.aspx",
         SaveForm("bob@example.com", md5("bob@example.com"), knownAddress), "Invalid token"},
        {"save token for another address", "/app/SaveAndSandScene.aspx",
         SaveForm(knownAddress, md5("bob@example.com"), knownAddress), "Invalid token"},
        {"save image missing", "/app/SaveAndSandScene.aspx", noImage, "Missing field: image"},
        {"save image not Base64", "/app/SaveAndSandScene.aspx", withField(save(knownAddress), "image", "%%%"),
         "Invalid image"},
        {"save image not a picture", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "image", Base64Encoding::Encode("GIF89a no")), "Invalid image"},
        {"save scene data with SQL, not JSON", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "'); DROP TABLE scenes; --"), "Invalid scene data"},
        {"save scene data not an object", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "[1,2]"), "Invalid scene data"},
        {"save scene data with a NUL and more after it", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", std::string("{\"seriesID\":1}\0{\"x\":2}", 22)),
         "Invalid scene data"},
        {"save scene data with a NUL inside a string", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", std::string("{\"a\":\"x\0y\"}", 11)), "Invalid scene data"},
        {"save scene data not UTF-8", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "{\"name\":\"K\xF8kken\"}"), "Invalid scene data"},
        {"save scene data with an overlong UTF-8 form", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "{\"a\":\"\xC0\xAF\"}"), "Invalid scene data"},
        {"save scene data with a second object", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "{\"a\":1} {\"b\":2}"), "Invalid scene data"},
        {"save scene data with text after it", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "{\"a\":1}x"), "Invalid scene data"},
        {"save scene data nested beyond reason", "/app/SaveAndSandScene.aspx",
         withField(save(knownAddress), "sceneData", "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}"),
         "Invalid scene data"},
        {"country id with two signs", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "+-1"}}),
         "Invalid country id"},
        {"country id sign alone", "/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "-"}}),
         "Invalid country id"},
    };
}

}  // namespace

TEST_F(RunningService, RefusedRequestsGetAClearStatusAndChangeNothing) {
    // The counts are taken before the first refused request, so that the comparison at the end
    // covers the whole table of cases.
    const std::string db = service->DatabasePath();
    const long long scenes = CountRows(db, "scenes");
    const long long prices = CountRows(db, "prices");
    const long long texts = CountRows(db, "texts");
    const long long gallery = CountRows(db, "gallery");

    for (auto& c : BadCases(salt)) {
        // Both encodings must give the same status, so a check cannot depend on which body parser
        // delivered the fields.
        for (bool multipart : {false, true}) {
            auto reply = multipart ? client->PostMultipart(c.path, c.fields) : client->Post(c.path, c.fields);
            // These refusals are answered with HTTP 200; the failure shows only in the envelope.
            EXPECT_EQ(reply.status, 200) << c.name;
            // Has to be an ASSERT: indexing a discarded or non-object value by key below would
            // throw in place of reporting the case.
            ASSERT_TRUE(reply.json.is_object()) << c.name << ": " << reply.body;
            // Indexing is stricter than success() here: a missing "success" becomes null, which is
            // not equal to false, whereas success() would quietly return false.
            EXPECT_EQ(reply.json["success"], false) << c.name;
            EXPECT_EQ(reply.statusText(), c.status) << c.name << (multipart ? " (multipart)" : "");
        }
    }

    EXPECT_TRUE(client->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt)).success());
    EXPECT_EQ(CountRows(db, "scenes"), scenes);
    // Compared with zero and not with an earlier count: no save has succeeded in this test, so no
    // mail may be queued.
    EXPECT_EQ(CountRows(db, "mails"), 0);
    EXPECT_EQ(CountRows(db, "prices"), prices);
    EXPECT_EQ(CountRows(db, "texts"), texts);
    EXPECT_EQ(CountRows(db, "gallery"), gallery);
    // Looks at the outbox files as well as the mails table, since a mail could leave a trace in
    // either.
    EXPECT_TRUE(FilesIn(service->OutboxPath(), ".eml").empty());
    // The wrong-token cases above give the service many occasions to log what it expected; the
    // salt must not appear in any of those lines.
    EXPECT_EQ(service->Log().find(salt), std::string::npos) << "the salt reached the log";
}

TEST_F(RunningService, OversizedBodiesAndStrayRequestsGetTheEnvelope) {
    // Beyond the documented 16 MiB.
    std::string huge = "tokenID=x&token=y&sceneData=" + std::string(16 * 1024 * 1024 + 1, 'a');
    // The value of sceneData alone is one byte over 16 MiB, so the whole body is over the limit
    // however the field names are counted.
    auto tooLarge = client->PostRaw("/app/SaveAndSandScene.aspx", huge, "application/x-www-form-urlencoded");
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_FALSE(tooLarge.success());
    EXPECT_EQ(tooLarge.statusText(), "Request too large");

    // Signed correctly, so the 404 is due to the path alone.
    auto unknown = client->Post("/app/getEverything.aspx", ServiceClient::GuidSigned(salt));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.statusText(), "Not found");

    auto get = client->Get("/app/getCountries.aspx");
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.statusText(), "Use POST");

    // The JSON does hold a tokenID, but a body of this type yields no form fields, so the first
    // required field is reported missing.
    auto json = client->PostRaw("/app/getCountries.aspx", R"({"tokenID":"a","token":"b"})", "application/json");
    EXPECT_FALSE(json.success());
    EXPECT_EQ(json.statusText(), "Missing field: tokenID");

    // Signed fields count only from the body, never from the address.
    Fields signedFields = ServiceClient::GuidSigned(salt);
    // Relies on GuidSigned putting tokenID first and token second. The pair is valid, so the
    // request would succeed if the query string were read as fields.
    auto query =
        client->PostRaw("/app/getCountries.aspx?tokenID=" + signedFields[0].second + "&token=" + signedFields[1].second,
                        "", "application/x-www-form-urlencoded");
    EXPECT_EQ(query.statusText(), "Missing field: tokenID");

    EXPECT_TRUE(client->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt)).success());
    EXPECT_EQ(CountRows(service->DatabasePath(), "mails"), 0);
}

// Uses raw connections because these requests break HTTP itself. Unlike the field errors, they are
// answered with a 4xx or 501 status, still with the envelope as body.
TEST_F(RunningService, MalformedFramingIsRefusedWithExactStatuses) {
    struct Framing {
        std::string name;
        // Sent byte for byte, so each entry must carry its own line ends and the empty line that
        // closes the headers.
        std::string request;
        int status;
    };
    // Exactly 17 bytes, the length that the cases with Content-Length: 17 declare; changing this
    // text means changing those headers too.
    const std::string body = "tokenID=a&token=b";
    // The case declaring 16777217 bytes, 16 MiB plus one, sends no body at all, so the 413 has to
    // come from the header without waiting for the data.
    const Framing cases[] = {
        {"length not a number", "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n" + body,
         400},
        {"two lengths",
         "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\nContent-Length: 3\r\n\r\n" + body,
         400},
        {"header beyond its limit",
         "GET /index.html HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\n", 431},
        {"declared body beyond 16 MiB",
         "POST /app/SaveAndSandScene.aspx HTTP/1.1\r\nHost: x\r\nContent-Length: 16777217\r\n\r\n", 413},
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"a method nothing serves", "DELETE /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        // A body framing the service cannot read must not turn into an empty body and a second request.
        {"unknown transfer coding",
         "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n" + body, 501},
        {"identity coding",
         "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n" + body, 501},
        {"chunked not last",
         "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + body, 501},
        {"coding and length",
         "POST /app/getCountries.aspx HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 17\r\n\r\n" +
             body,
         400},
        {"no host", "GET /health HTTP/1.1\r\n\r\n", 400},
        {"two hosts", "GET /health HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400},
    };
    for (auto& c : cases) {
        // A new connection for each case keeps leftover bytes or a closed socket from one
        // malformed request out of the next.
        RawConnection connection(service->port());
        connection.Send(c.request);
        auto reply = connection.Read(3000);
        EXPECT_EQ(reply.status, c.status) << c.name;
        // A plain text search, so it also depends on the envelope being written without a space
        // after the colon.
        EXPECT_NE(reply.body.find("\"success\":false"), std::string::npos) << c.name << ": " << reply.body;
    }
    EXPECT_TRUE(client->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt)).success());
}

TEST_F(RunningService, SavesAreLimitedPerRecipientAndPerClientWithAClearStatus) {
    // Signs each address properly, so a refusal in this test comes from a limit and not from the
    // token.
    auto save = [&](const std::string& email) {
        return client->Post("/app/SaveAndSandScene.aspx", SaveForm(email, ServiceClient::Md5Token(email, salt), email));
    };
    // With a limit of 10, the saves for i = 0 to 9 pass and the eleventh to the same address is
    // refused.
    StartService({{"saveLimitPerRecipient", 10}});
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(save("anna@example.com").success()) << i;
    auto refused = save("anna@example.com");
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.statusText(), "Too many requests, try again later");
    // The same client gets through with another address, which shows that the count just reached
    // belongs to the recipient.
    EXPECT_TRUE(save("bob@example.com").success());

    // Starts again with the other limit. The saves made before must not count, or the first of the
    // next ten would already be refused.
    StartService({{"saveLimitPerClient", 10}});
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(save("user" + std::to_string(i) + "@example.com").success()) << i;
    // This address has received nothing yet, so only the per-client count, now at ten, can refuse
    // it.
    EXPECT_EQ(save("someone@example.com").statusText(), "Too many requests, try again later");
}

TEST_F(RunningService, AStorageFailureAnswersTheEnvelopeWithAClearStatus) {
    // Removes the table while the service is running, so the request below passes the token and
    // language checks and fails in the query itself.
    WithDatabase(service->DatabasePath(), [](auto& db) { db.Execute("DROP TABLE texts"); });
    const std::string time = "14:03:22";
    auto reply = client->Post(
        ServiceDefaults::textPath,
        {{"tokenID", time}, {"languageID", "1"}, {"token", TokenHash::Make(time, ServiceDefaults::textSalt, 2)}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.success());
    EXPECT_EQ(reply.statusText(), "Storage failure");
    // PostgreSQL and SQLite word the missing table differently, so the expected text follows the
    // database in use.
    const char* reason = OnDatabaseServer() ? "relation \"texts\" does not exist" : "no such table";
    // The caller sees only "Storage failure"; the database's own message must be found in the log,
    // where it is needed for diagnosis.
    EXPECT_NE(service->Log().find(reason), std::string::npos) << service->Log();
}

TEST_F(RunningService, AnOverlongSignedTextIsRefusedEvenWithItsRightToken) {
    // Signed texts are GUIDs, scene ids and addresses; megabytes of one would only cost hashing.
    const std::string source(2000, 'a');
    // The token is correct for the 2000 characters, so the length is the only ground for refusal.
    // The status is the same as for a wrong token.
    auto reply =
        client->Post("/app/getCountries.aspx", {{"tokenID", source}, {"token", ServiceClient::Md5Token(source, salt)}});
    EXPECT_FALSE(reply.success());
    EXPECT_EQ(reply.statusText(), "Invalid token");
}
