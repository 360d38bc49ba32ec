// Happy paths of every endpoint against the running executable, read by the
// member names the app's records use.
#include "RawConnection.h"
#include "RunningService.h"

#include <zlib.h>

#include "platform/system/TokenHash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

std::string PathOf(const std::string& url) {
    // http://127.0.0.1:PORT/path -> /path
    size_t slash = url.find('/', url.find("//") + 2);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// Compares the eight signature bytes that every PNG file starts with. A shorter or empty body
// compares unequal, so it needs no check of its own.
bool IsPng(const std::string& bytes) {
    return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// The token is made with the given method and salt, so a caller can sign in a way the service is
// not configured for and expect a refusal.
Fields TextForm(const std::string& tokenId, int language, int method, const std::string& salt) {
    // An authored field first, as a container may hold; then the run-time fields.
    return {{"app", "skarvo"},
            {"tokenID", tokenId},
            {"languageID", std::to_string(language)},
            {"token", TokenHash::Make(tokenId, salt, method)}};
}

}  // namespace

TEST_F(RunningService, CountriesAndLanguagesCarryTheirMembers) {
    auto countries = client->Post("/app/getCountries.aspx", ServiceClient::GuidSigned(salt));
    ASSERT_TRUE(countries.success()) << countries.body;
    EXPECT_EQ(countries.statusText(), "OK");
    ASSERT_EQ(countries.json["country"].size(), 3u);
    // At least one country has to carry -1 as its languageID, so that the special value is covered
    // as well as ordinary ids.
    bool sawUnoffered = false;
    for (auto& c : countries.json["country"]) {
        EXPECT_TRUE(c["name"].is_string());
        EXPECT_TRUE(c["ID"].is_number_integer());
        EXPECT_TRUE(c["dealerMail"].is_string());
        EXPECT_TRUE(c["languageID"].is_number_integer());
        sawUnoffered |= c["languageID"] == -1;
    }
    EXPECT_TRUE(sawUnoffered);
    EXPECT_EQ(countries.json["country"][0]["dealerMail"], "showroom@skarvo.example");

    auto languages = client->Post("/app/getLanguages.aspx", ServiceClient::GuidSigned(salt));
    ASSERT_TRUE(languages.success()) << languages.body;
    ASSERT_EQ(languages.json["language"].size(), 2u);
    EXPECT_EQ(languages.json["language"][1]["name"], "English");
    EXPECT_EQ(languages.json["language"][1]["ID"], 2);
    EXPECT_EQ(languages.json["language"][1]["code"], "en");
}

TEST_F(RunningService, DealerRecordsDifferInSeriesAndExclusions) {
    // The dealer request's tokenID is a date text in the device's culture.
    auto dealer = [&](const std::string& email) {
        // The two escaped bytes are the UTF-8 form of a Danish letter. The token is made from
        // exactly these bytes, so the service has to verify the text as it was sent, without
        // converting it.
        std::string date = "l\xC3\xB8rdag den 4. maj 2024";
        return client->Post(
            "/app/getDealer.aspx",
            {{"tokenID", date}, {"dealerEmail", email}, {"token", ServiceClient::Md5Token(date, salt)}});
    };
    // The capitals are deliberate: the other tests write this address in lower case, and the
    // lookup has to find the same dealer.
    auto showroom = dealer("Showroom@Skarvo.example");
    ASSERT_TRUE(showroom.success()) << showroom.body;
    const auto& s = showroom.json;
    // These members have to be strings in every case; an empty one passes, a null or missing one
    // does not.
    for (const char* member : {"name", "emailPre", "emailPost", "logoUrl", "splashHeader", "splashText", "splashButton",
                               "splashImageUrl", "magentoUrl", "magentoPost"})
        EXPECT_TRUE(s[member].is_string()) << member;
    EXPECT_EQ(s["countryID"], 1);
    EXPECT_EQ(s["splashEnabled"], true);
    EXPECT_EQ(s["materialExcludes"], nlohmann::json::array({"MATERIAL_COPPER"}));
    ASSERT_EQ(s["series"].size(), 2u);
    EXPECT_EQ(s["series"][0]["serieID"], 1);
    EXPECT_EQ(s["series"][0]["key"], "MODULE");
    const auto& firstCategory = s["series"][0]["categories"][0];
    EXPECT_EQ(firstCategory["key"], "CATEGORY_WALL_MODULES");
    EXPECT_EQ(firstCategory["products"][0]["key"], "WALL_MODULE_35");
    EXPECT_EQ(firstCategory["products"][0]["materials"].size(), 16u);

    // Differs from the showroom in country, number of series and exclusions, so an answer that
    // ignored the address would fail here.
    auto london = dealer("london@nordic-interiors.example");
    ASSERT_TRUE(london.success()) << london.body;
    EXPECT_EQ(london.json["countryID"], 2);
    EXPECT_EQ(london.json["series"].size(), 1u);
    EXPECT_EQ(london.json["materialExcludes"].size(), 3u);

    // A dealer with country 0 and no pictures: the picture urls are then sent as empty strings
    // rather than left out.
    auto webshop = dealer("webshop@skarvo.example");
    ASSERT_TRUE(webshop.success()) << webshop.body;
    EXPECT_EQ(webshop.json["countryID"], 0);
    EXPECT_EQ(webshop.json["splashImageUrl"], "");
    EXPECT_EQ(webshop.json["logoUrl"], "");
    EXPECT_EQ(webshop.json["series"][0]["key"], "SHELVING");
}

TEST_F(RunningService, PicturesTheRecordsPointAtAreServed) {
    std::string date = "4. maj 2024";
    auto dealer = client->Post("/app/getDealer.aspx", {{"tokenID", date},
                                                       {"dealerEmail", "showroom@skarvo.example"},
                                                       {"token", ServiceClient::Md5Token(date, salt)}});
    auto gallery = client->Post("/app/getSceneGallery.aspx",
                                ServiceClient::GuidSigned(salt, {{"dealer", "showroom@skarvo.example"}}));
    ASSERT_TRUE(dealer.success() && gallery.success()) << dealer.body << gallery.body;
    std::vector<std::string> urls = {dealer.json["logoUrl"], dealer.json["splashImageUrl"]};
    // Gallery images are names relative to imagePath and are joined without a separator, so
    // imagePath has to end with a slash; the gallery test below checks that.
    for (auto& scene : gallery.json["scenes"])
        urls.push_back(gallery.json["imagePath"].get<std::string>() + scene["image"].get<std::string>());
    for (auto& url : urls) {
        // The url has to lead back to this very service, whose port is only known once it runs.
        // Only the path is then requested, through the existing client.
        EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(service->port()) + "/pictures/", 0), 0u) << url;
        auto picture = client->Get(PathOf(url));
        EXPECT_EQ(picture.status, 200) << url;
        EXPECT_EQ(picture.contentType, "image/png") << url;
        EXPECT_TRUE(IsPng(picture.body)) << url;
    }
    auto missing = client->Get("/pictures/nothing.png");
    // A picture that does not exist has to fail in both places, the HTTP status and the envelope.
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.success());
}

TEST_F(RunningService, GalleryListsSharedEntriesAndTheDealersOwn) {
    auto gallery = [&](const std::string& dealer) {
        return client->Post("/app/getSceneGallery.aspx", ServiceClient::GuidSigned(salt, {{"dealer", dealer}}));
    };
    auto showroom = gallery("showroom@skarvo.example");
    auto london = gallery("london@nordic-interiors.example");
    ASSERT_TRUE(showroom.success() && london.success()) << showroom.body << london.body;
    // The two dealers see lists of different length, three and two scenes, because each list holds
    // the shared entries and only the dealer's own besides.
    EXPECT_EQ(showroom.json["scenes"].size(), 3u);
    EXPECT_EQ(london.json["scenes"].size(), 2u);
    for (auto& scene : showroom.json["scenes"]) {
        EXPECT_TRUE(scene["name"].is_string());
        EXPECT_TRUE(scene["image"].is_string());
        EXPECT_EQ(scene["sceneID"].get<std::string>().size(), 32u);
        EXPECT_TRUE(scene["seriesID"].is_number_integer());
    }
    EXPECT_EQ(showroom.json["imagePath"].get<std::string>().back(), '/');
}

TEST_F(RunningService, PricelistHoldsTheCountrysRowsOnly) {
    auto uk = client->Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "2"}}));
    // The list is long, so a failure prints only the first 200 characters of the body.
    ASSERT_TRUE(uk.success()) << uk.body.substr(0, 200);
    const auto& items = uk.json["item"];
    ASSERT_EQ(items.size(), 325u);
    for (auto& item : items) {
        // Checked on every row, since a single row of another country would mean that the filter
        // leaks.
        EXPECT_EQ(item["countryID"], 2);
        EXPECT_TRUE(item["name"].is_string());
        EXPECT_TRUE(item["ID"].is_number_integer());
        EXPECT_EQ(item["number"].get<std::string>().size(), 8u);
        EXPECT_TRUE(item["price"].is_number_integer());
        EXPECT_TRUE(item["sap"].is_string());
    }
    // Numbers are eight-character strings, so the row is found by comparing text and not a numeric
    // value.
    auto driver = std::find_if(items.begin(), items.end(), [](auto& i) { return i["number"] == "70100000"; });
    ASSERT_NE(driver, items.end());
    EXPECT_EQ((*driver)["sap"], "S-929060");

    auto dk = client->Post("/app/getPricelist.aspx", ServiceClient::GuidSigned(salt, {{"countryID", "1"}}));
    ASSERT_TRUE(dk.success());
    // The same position in the lists of two countries has to show different prices, so the country
    // must really select the prices and not just fill the countryID member.
    EXPECT_NE(dk.json["item"][0]["price"], items[0]["price"]);
}

TEST_F(RunningService, GalleryScenesLoadByIdExactlyAsAuthored) {
    // The dealer is left empty here, and the gallery still has to list scenes.
    auto gallery = client->Post("/app/getSceneGallery.aspx", ServiceClient::GuidSigned(salt, {{"dealer", ""}}));
    ASSERT_TRUE(gallery.success()) << gallery.body;
    std::string id = gallery.json["scenes"][0]["sceneID"];
    auto scene = client->Post("/app/getScene.aspx", {{"token", ServiceClient::Md5Token(id, salt)}, {"sceneID", id}});
    ASSERT_TRUE(scene.success()) << scene.body;
    std::string authored = ReadWholeFile(std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/scenes/hall.json");
    // Line ends at the end of the authored file are not part of the stored scene; everything
    // before them has to match byte for byte.
    while (!authored.empty() && authored.back() == '\n')
        authored.pop_back();
    EXPECT_EQ(scene.json["sceneData"].get<std::string>(), authored);
    // The scene travels as a string inside the JSON answer, so it has to be parsed a second time
    // to reach its members.
    auto snapshot = nlohmann::json::parse(scene.json["sceneData"].get<std::string>());
    EXPECT_EQ(snapshot["seriesID"], 1);
    EXPECT_EQ(snapshot["products"][0]["productKey"], "FLOOR_MODULE_70");
}

TEST_F(RunningService, TextsPerLanguageSignedWithTheContainersOwnSalt) {
    // The tokenID is a time text as the device's language writes it, 14.03.22 in one request and
    // 2:03:22 PM in the other. The service has to accept both forms.
    auto danish = client->Post(ServiceDefaults::textPath,
                               TextForm("14.03.22", 1, ServiceDefaults::textHashMethod, ServiceDefaults::textSalt));
    auto english = client->Post(ServiceDefaults::textPath,
                                TextForm("2:03:22 PM", 2, ServiceDefaults::textHashMethod, ServiceDefaults::textSalt));
    ASSERT_TRUE(danish.success()) << danish.body.substr(0, 200);
    ASSERT_TRUE(english.success()) << english.body.substr(0, 200);
    // Gives the whole entry for a key, or a null value when it is missing. Members of a null value
    // compare unequal to the expected ones, so a missing key fails the check.
    auto find = [](const nlohmann::json& answer, const std::string& key) {
        for (auto& v : answer["variables"])
            if (v["key"] == key) return v;
        return nlohmann::json();
    };
    auto count = find(danish.json, "PRICELIST_COUNT");
    EXPECT_EQ(count["value"], "Antal");
    EXPECT_EQ(count["type"], 0);
    EXPECT_EQ(count["internalID"], "");
    EXPECT_EQ(find(english.json, "PRICELIST_COUNT")["value"], "Quantity");
    EXPECT_EQ(find(english.json, "SHOW_AR_BUTTON")["type"], 1);
    // The value of this entry is the address of a picture, which has to be a PNG that the same
    // service delivers.
    std::string image = find(english.json, "SPLASH_BACKGROUND_IMAGE")["value"];
    EXPECT_EQ(find(english.json, "SPLASH_BACKGROUND_IMAGE")["type"], 5);
    EXPECT_TRUE(IsPng(client->Get(PathOf(image)).body)) << image;
}

TEST(ServiceTextHash, EachContainerHashMethodIsVerified) {
    // The method is part of the config, so each one gets a service process of its own.
    for (int method : {0, 1, 2}) {
        ServiceProcess service(nlohmann::json{{"textHashMethod", method}, {"textSalt", "another-text-salt"}});
        ASSERT_TRUE(service.Start()) << service.Log();
        ServiceClient client(service.port());
        EXPECT_TRUE(
            client.Post(ServiceDefaults::textPath, TextForm("10:00:00", 1, method, "another-text-salt")).success())
            << method;
        // The next method in the circle, 0 to 1, 1 to 2 and 2 to 0, is always a different one.
        // Text and salt stay the same, so only the hash method can cause the refusal.
        auto other =
            client.Post(ServiceDefaults::textPath, TextForm("10:00:00", 1, (method + 1) % 3, "another-text-salt"));
        EXPECT_FALSE(other.success()) << method;
        EXPECT_EQ(other.statusText(), "Invalid token");
    }
}

TEST(ServiceStaticFiles, ServesTheConfiguredFolderOnly) {
    std::string parent = ServiceProcess::MakeTempFolder();
    // The served folder is one level below the temporary one, so secret.txt lies outside it but
    // could be reached with a single step up.
    std::string web = parent + "/web";
    std::filesystem::create_directories(web + "/assets");
    std::filesystem::create_directories(web + "/.git");
    std::ofstream(web + "/index.html") << "<html>web build</html>";
    std::ofstream(web + "/.env") << "SECRET=dotfile";
    std::ofstream(web + "/.git/config") << "dotfolder";
    std::ofstream(parent + "/secret.txt") << "outside the web folder";
    // The first link leads to a file outside the folder and the second to the parent folder
    // itself. The third stays inside and has to keep working, so links cannot simply be refused
    // altogether.
    std::filesystem::create_symlink(parent + "/secret.txt", web + "/link.txt");
    std::filesystem::create_symlink(parent, web + "/up");
    std::filesystem::create_symlink(web + "/index.html", web + "/inside.html");
    ServiceProcess service(nlohmann::json{{"staticDir", web}});
    ASSERT_TRUE(service.Start()) << service.Log();
    ServiceClient client(service.port());
    auto page = client.Get("/index.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>web build</html>");
    // A request for the root is answered with index.html.
    EXPECT_EQ(client.Get("/").body, "<html>web build</html>");
    EXPECT_EQ(client.Get("/inside.html").status, 200) << "a link inside the folder is fine";

    struct Refused {
        const char* path;
        int status;
    };
    // Paths that step out, follow links outside or name dot files, written plainly and with
    // escapes: %2e is a dot, %2f a slash, %5c a backslash and %00 a zero byte. A percent sign
    // without two hex digits behind it is malformed.
    const Refused refused[] = {
        {"/../secret.txt", 400},
        {"/%2e%2e/secret.txt", 404},
        {"/..%2fsecret.txt", 400},
        {"/web/../../secret.txt", 400},
        {"/link.txt", 404},
        {"/up/secret.txt", 404},
        {"/.env", 404},
        {"/.git/config", 404},
        {"/%2eenv", 404},
        {"/index.html%00.png", 400},
        {"/index.html%00", 400},
        {"/index%5c.html", 400},
        {"/index.html%", 400},
        {"/index.html%zz", 400},
        {"/missing.html", 404},
    };
    // Besides the status, the body is searched for words written into the files above, so an error
    // answer that carried file content along would be noticed.
    for (auto& r : refused) {
        auto reply = client.Get(r.path);
        EXPECT_NE(reply.status, 200) << r.path;
        EXPECT_EQ(reply.body.find("outside"), std::string::npos) << r.path;
        EXPECT_EQ(reply.body.find("dotfile"), std::string::npos) << r.path;
        EXPECT_EQ(reply.body.find("web build"), std::string::npos) << r.path;
    }
    // Removal deletes links without following them, so the link that points back to the parent
    // folder does no harm.
    std::filesystem::remove_all(parent);
}

TEST(ServiceStaticFiles, AnUnchangedFileRevalidatesWithoutItsBytes) {
    std::string web = ServiceProcess::MakeTempFolder();
    std::ofstream(web + "/app.wasm", std::ios::binary) << std::string(5000, 'w');
    ServiceProcess service(nlohmann::json{{"staticDir", web}});
    ASSERT_TRUE(service.Start()) << service.Log();
    // Requests are written by hand over one kept-open connection, which leaves full control over
    // the headers sent.
    RawConnection raw(service.port());
    auto get = [&](const std::string& extra) {
        // The extra text is either empty or complete header lines with their own line ends; the
        // last line end here closes the header block.
        raw.Send("GET /app.wasm HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n" + extra + "\r\n");
        return raw.Read(3000);
    };
    auto first = get("");
    ASSERT_EQ(first.status, 200);
    const std::string tag = first.Header("ETag");
    ASSERT_EQ(tag.rfind("W/\"", 0), 0u) << tag;  // weak: the gzip form carries it too
    // The tag without its W/ mark: W/"abc" becomes "abc", with the quotes kept.
    const std::string bare = tag.substr(2);
    // If-None-Match is compared weakly, so the tag matches with or without W/, and one match in a
    // list is enough. A star matches any file that exists. Another tag or an empty one does not
    // match, and the file is sent in full.
    const struct {
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {tag, 304}, {bare, 304}, {"\"other\", " + tag, 304}, {"*", 304}, {"\"other\"", 200}, {"W/\"\"", 200},
    };
    for (const auto& c : cases) {
        auto reply = get("If-None-Match: " + c.ifNoneMatch + "\r\n");
        EXPECT_EQ(reply.status, c.status) << c.ifNoneMatch;
        EXPECT_EQ(reply.Header("ETag"), tag) << c.ifNoneMatch;
        // The body has to be empty exactly when the answer is 304, and present with every 200.
        EXPECT_EQ(reply.body.empty(), c.status == 304) << c.ifNoneMatch;
    }
    // A changed file is sent again, under a new tag.
    std::ofstream(web + "/app.wasm", std::ios::binary) << std::string(6000, 'v');
    auto changed = get("If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.Header("ETag"), tag);
    std::filesystem::remove_all(web);
}

TEST(ServiceStaticFiles, NamesTypesAndCompressesForClientsThatAcceptIt) {
    std::string web = ServiceProcess::MakeTempFolder();
    // Numbered but very similar lines, long enough to be worth compressing and repetitive enough
    // to shrink well below a third.
    std::string script;
    for (int i = 0; i < 2000; ++i)
        script += "console.log(" + std::to_string(i) + ");\n";
    const std::pair<const char*, const char*> types[] = {
        {"page.html", "text/html; charset=utf-8"},
        {"app.js", "text/javascript; charset=utf-8"},
        {"app.wasm", "application/wasm"},
        {"app.data", "application/octet-stream"},
        {"logo.png", "image/png"},
        {"photo.jpg", "image/jpeg"},
        {"style.css", "text/css; charset=utf-8"},
        {"data.json", "application/json; charset=utf-8"},
    };
    // Every file gets the same script as content, even the pictures, so the content type can only
    // come from the file name.
    for (auto& [name, type] : types)
        std::ofstream(web + "/" + name, std::ios::binary) << script;
    ServiceProcess service(nlohmann::json{{"staticDir", web}});
    ASSERT_TRUE(service.Start()) << service.Log();
    for (auto& [name, type] : types) {
        auto plain = ServiceClient(service.port()).Get(std::string("/") + name);
        EXPECT_EQ(plain.contentType, type) << name;
        EXPECT_EQ(plain.body, script) << name;
    }

    RawConnection raw(service.port());
    // The client prefers br, but this folder holds no such copy, so the service has to fall back
    // to gzip in spite of its lower weight.
    raw.Send("GET /app.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br;q=1, gzip;q=0.8\r\n\r\n");
    auto zipped = raw.Read(3000);
    ASSERT_EQ(zipped.status, 200);
    EXPECT_EQ(zipped.Header("Content-Encoding"), "gzip");
    EXPECT_LT(zipped.body.size(), script.size() / 3);
    // Twice the expected size, so that output that is too long still fits and shows up in the
    // comparison instead of stopping the unpacking.
    std::string unpacked(script.size() * 2, '\0');
    uLongf size = static_cast<uLongf>(unpacked.size());
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(zipped.body.data());
    z.avail_in = static_cast<uInt>(zipped.body.size());
    z.next_out = reinterpret_cast<Bytef*>(unpacked.data());
    z.avail_out = static_cast<uInt>(size);
    // Everything is unpacked in one call. The end of the stream is only reported when the data is
    // complete and the checksum in the trailer matches.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // The buffer was larger than needed, so it is cut to the bytes really written; the count is
    // read before the stream is released.
    unpacked.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(unpacked, script);

    // A weight of 0 means that the client does not accept the encoding, although its name appears
    // in the header.
    raw.Send("GET /app.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip;q=0\r\n\r\n");
    auto refusedGzip = raw.Read(3000);
    EXPECT_EQ(refusedGzip.Header("Content-Encoding"), "");
    EXPECT_EQ(refusedGzip.body, script);
    // The content is the same compressible text as in app.js, so it is the picture type that keeps
    // it from being compressed.
    raw.Send("GET /photo.jpg HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_EQ(raw.Read(3000).Header("Content-Encoding"), "") << "pictures are sent as they are";
    std::filesystem::remove_all(web);
}

TEST(ServiceStaticFiles, CompressedCopiesHashedNamesAndLargeFilesAreServedAsMade) {
    namespace fs = std::filesystem;
    std::string web = ServiceProcess::MakeTempFolder();
    const std::string wasm(3000, 'w');
    const std::string script(3000, 's');
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(web + "/" + name, std::ios::binary) << bytes;
    };
    write("skarvo.3fa91c2e.wasm", wasm);
    // The copies hold readable marker text instead of compressed data, so the body shows which
    // file was sent and that it was sent as it is.
    write("skarvo.3fa91c2e.wasm.br", "brotli copy");
    write("skarvo.3fa91c2e.wasm.gz", "gzip copy");
    write("app.js", script);
    write("app.js.gz", "gzip copy of app.js");
    write("old.js", script);
    write("old.js.br", "stale copy");
    // A copy an hour older than its original no longer belongs to it and must not be served.
    fs::last_write_time(web + "/old.js.br", fs::last_write_time(web + "/old.js") - std::chrono::hours(1));
    // Larger than a socket's buffer: the rest goes out as the client reads.
    std::string big(3 << 20, '\0');
    // The pattern repeats every 251 bytes, a prime, so blocks of common buffer sizes that were
    // swapped or lost would not line up: 4096 bytes further on, the pattern is shifted by 80
    // places.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    write("big.png", big);
    ServiceProcess service(nlohmann::json{{"staticDir", web}});
    ASSERT_TRUE(service.Start()) << service.Log();

    // The cache time is 365 days in seconds. Only the name with a hash in it gets this, since new
    // content would get a new name; the other files have to be revalidated.
    const std::string immutable = "public, max-age=31536000, immutable";
    // A br copy goes before a gzip copy if the client accepts both. With br refused the gzip copy
    // is sent, and with identity the original. For old.js the outdated br copy is passed over: the
    // plain file goes out, or a gzip form made on the spot. The large picture is sent unpacked.
    const struct {
        std::string path;
        std::string accept;
        std::string encoding;
        std::string body;  // empty: a compressed form made by the service
        std::string cacheControl;
    } cases[] = {
        {"/skarvo.3fa91c2e.wasm", "gzip, br", "br", "brotli copy", immutable},
        {"/skarvo.3fa91c2e.wasm", "gzip", "gzip", "gzip copy", immutable},
        {"/skarvo.3fa91c2e.wasm", "br;q=0, gzip", "gzip", "gzip copy", immutable},
        {"/skarvo.3fa91c2e.wasm", "identity", "", wasm, immutable},
        {"/app.js", "br, gzip", "gzip", "gzip copy of app.js", "no-cache"},
        {"/old.js", "br", "", script, "no-cache"},
        {"/old.js", "br, gzip", "gzip", "", "no-cache"},
        {"/big.png", "gzip, br", "", big, "no-cache"},
    };
    // One connection carries all the cases, so each answer, the three-megabyte one included, has
    // to end exactly where it says for the next one to be readable.
    RawConnection raw(service.port());
    for (const auto& c : cases) {
        raw.Send("GET " + c.path + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: " + c.accept + "\r\n\r\n");
        auto reply = raw.Read(5000);
        const std::string what = c.path + " with " + c.accept;
        ASSERT_EQ(reply.status, 200) << what;
        EXPECT_EQ(reply.Header("Content-Encoding"), c.encoding) << what;
        // Where no body is given, the size decides: 3000 equal letters have to shrink to fewer
        // than 300 bytes.
        if (!c.body.empty())
            EXPECT_TRUE(reply.body == c.body) << what << ": " << reply.body.size() << " bytes";
        else
            EXPECT_LT(reply.body.size(), script.size() / 10) << what;
        EXPECT_EQ(reply.Header("Cache-Control"), c.cacheControl) << what;
        // Expected on uncompressed answers too, as a shared cache could otherwise hand one
        // client's form to a client that cannot read it.
        EXPECT_EQ(reply.Header("Vary"), "Accept-Encoding") << what;
    }
    // Both ends of a byte range are included, so 1000000 to 1000099 is 100 bytes, the same piece
    // that substr cuts out below.
    raw.Send("GET /big.png HTTP/1.1\r\nHost: x\r\nRange: bytes=1000000-1000099\r\n\r\n");
    auto part = raw.Read(5000);
    EXPECT_EQ(part.status, 206);
    EXPECT_TRUE(part.body == big.substr(1000000, 100));
    fs::remove_all(web);
}
