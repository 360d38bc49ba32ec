// Pure functions of the service: signing hashes, codecs, address check, the
// mail message layout and the PostgreSQL address and statement texts.
#include "platform/system/AsciiEncoding.h"
#include "platform/system/Base64Encoding.h"
#include "platform/system/EmailAddress.h"
#include "platform/system/TokenHash.h"
#include "platform/system/UrlEscape.h"
#include "service/DatabaseSchema.h"
#include "service/MailMessage.h"
#include "service/PgDatabase.h"
#include "service/SceneCache.h"
#include "service/ServiceEndpoints.h"
#include "service/SqliteDatabase.h"
#include "service/SqliteStatement.h"
#include "service/StaticFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Runs the service's helpers on fixed inputs and compares their results with literal values, so a
// change in a hash, an encoding or a text layout shows up as a mismatch. Tables of cases print the
// failing input after the check, and ASSERT stands in for EXPECT where later lines rely on the
// value. No test uses a network connection or a database server; the static file and schema tests
// work on files they create in the temporary folder and delete at the end. The cache tests depend
// on the exact order of their calls, and the mail test reads its body back through the Base64
// decoder.
TEST(TokenHash, Md5IsTheStandardDigestInLowercaseHex) {
    EXPECT_EQ(TokenHash::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TokenHash::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Leading zero bytes keep their two digits each.
    EXPECT_EQ(TokenHash::Md5Hex("jk8ssl"), "0000000018e6137ac2caab16074784a6");
}

// The flag picks the form of the same 32 digest bytes. Base64 is taken over the raw bytes, not
// over the hex text: ba 78 16 becomes "ungW".
TEST(TokenHash, Sha256InHexAndBase64) {
    EXPECT_EQ(TokenHash::Sha256("abc", false), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TokenHash::Sha256("abc", true), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

TEST(TokenHash, NonAsciiCharactersHashAsQuestionMarks) {
    EXPECT_EQ(AsciiEncoding::Encode("l\xC3\xB8rdag 3. maj"), "l?rdag 3. maj");
    // One mark per character, not per byte: the three-byte and the four-byte sequence together
    // give two marks.
    EXPECT_EQ(AsciiEncoding::Encode("\xE2\x82\xAC\xF0\x9F\x98\x80x"), "??x");
    // The hash makes this replacement itself before digesting, so texts that differ only in which
    // non-ASCII character they hold get the same digest.
    EXPECT_EQ(TokenHash::Md5Hex("l\xC3\xB8rdag"), TokenHash::Md5Hex("l?rdag"));
}

TEST(TokenHash, VerifyPerMethodAndRejectsOtherTexts) {
    for (int method : {0, 1, 2}) {
        std::string token = TokenHash::Make("12:03:44", "salt", method);
        EXPECT_TRUE(TokenHash::Verify("12:03:44", "salt", method, token)) << method;
        EXPECT_FALSE(TokenHash::Verify("12:03:45", "salt", method, token)) << method;
        EXPECT_FALSE(TokenHash::Verify("12:03:44", "other", method, token)) << method;
        // Each method's token is tried under the next method, 0 under 1, 1 under 2 and 2 under 0,
        // so a token is tied to the method that made it.
        EXPECT_FALSE(TokenHash::Verify("12:03:44", "salt", (method + 1) % 3, token)) << method;
    }
    // An empty token must fail as a mismatch and not pass as "nothing to compare".
    EXPECT_FALSE(TokenHash::Verify("x", "salt", 0, ""));
}

TEST(Base64, RoundTripAndRejectsForeignCharacters) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The lengths cover each remainder modulo 3, and so no, one and two padding characters: 255
    // leaves 0, 256 leaves 1, 2 leaves 2. Length 0 must decode to an empty string, not to a
    // failure.
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::string part = bytes.substr(0, length);
        auto back = Base64Encoding::Decode(Base64Encoding::Encode(part));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, part);
        // The decoder has to accept the wrapped form too. A failed decode becomes "?", which
        // equals none of the parts.
        EXPECT_EQ(Base64Encoding::Decode(Base64Encoding::EncodeMime(part)).value_or("?"), part);
    }
    // Three separate reasons to refuse: a character outside the alphabet, a length that leaves one
    // character over, and padding before the end.
    EXPECT_FALSE(Base64Encoding::Decode("ab$d").has_value());
    EXPECT_FALSE(Base64Encoding::Decode("abcde").has_value());
    EXPECT_FALSE(Base64Encoding::Decode("ab=c").has_value());
    std::string wrapped = Base64Encoding::EncodeMime(bytes);
    size_t lineStart = 0;
    // Measures each line that ends in a break. With a line feed at i, the carriage return is at i
    // - 1, so the text is i - 1 - lineStart long: a first line of 76 characters has its line feed
    // at 77, and 77 - 1 - 0 = 76.
    for (size_t i = 0; i < wrapped.size(); ++i) {
        if (wrapped[i] != '\n') continue;
        ASSERT_EQ(wrapped[i - 1], '\r');
        ASSERT_LE(i - 1 - lineStart, 76u);
        lineStart = i + 1;
    }
}

// A percent sign without two hex digits after it stays as it is, at the end of the text as well as
// in the middle; decoding never fails.
TEST(UrlCoding, DecodesPercentAndPlusKeepsMalformedSequences) {
    EXPECT_EQ(UrlEscape::Unescape("%3Ctd+width%3D%2250%22%3E%C3%A6"), "<td width=\"50\">\xC3\xA6");
    EXPECT_EQ(UrlEscape::Unescape("100%"), "100%");
    EXPECT_EQ(UrlEscape::Unescape("%zz%4"), "%zz%4");
}

// Line breaks are refused even inside a quoted local part, since an address with one could end its
// mail header and begin another. Letters outside ASCII are accepted in the local part.
TEST(EmailAddress, AcceptsTheAppsGrammarRefusesHeaderBreakers) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"anna@example.com", true},
        {"o'brien+skarvo@mail.example.co.uk", true},
        {"first.last@sub-domain.example", true},
        {"\"quoted name\"@example.com", true},
        {"s\xC3\xB8ren@eksempel.dk", true},
        {"Anna@Example.com", true},
        {"no-at-sign.example.com", false},
        {"two@@example.com", false},
        {"dot.@example.com", false},
        {"a..b@example.com", false},
        {"anna@localhost", false},
        {"anna@example.c0m1", false},
        {"anna@-example.com", false},
        {"anna@example.com\r\nBcc: victim@example.com", false},
        {"anna@example.com\nX: y", false},
        {"\"a\r\n b\"@example.com", false},
        {"anna@exa mple.com", false},
        {"<anna@example.com>", false},
        {"", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(EmailAddress::IsValid(c.address), c.valid) << c.address;
    // 262 characters built from parts that are valid in themselves, so the length alone decides.
    EXPECT_FALSE(EmailAddress::IsValid(std::string(250, 'a') + "@example.com"));
}

// The cases sit on both sides of each limit: 7 digits fail and 8 pass, 64 pass and 65 fail. Only
// the last path component counts, so a hash in a folder name does not make the file a hashed one.
TEST(ServiceStaticFiles, ContentHashedNamesAreADotAndEightToSixtyFourLowercaseHexDigitsBeforeTheExtension) {
    const std::pair<std::string, bool> cases[] = {
        {"/web/skarvo.3fa91c2e.wasm", true},
        {"skarvo.data.0123456789abcdef.js", true},
        {"a." + std::string(64, 'f') + ".js", true},
        {"a." + std::string(65, 'f') + ".js", false},
        {"a.3fa91c2.js", false},
        {"a.3FA91C2E.js", false},
        {"3fa91c2e.js", false},
        {"a.3fa91c2e", false},
        {"/web.3fa91c2e/app.js", false},
        {"index.html", false},
    };
    for (auto& [path, hashed] : cases)
        EXPECT_EQ(StaticFiles::IsContentHashed(path), hashed) << path;
}

// A file's answer decided from the request's fields alone: coding, range,
// revalidation and refusal, with the descriptor handed over only for a file.
TEST(ServiceStaticFiles, AnswersAreDecidedWithoutAConnection) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("skarvo-static-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    // The page is 6 + 500 + 7 = 513 bytes, the length expected below. Each temporary stream closes
    // at its semicolon, so the files are complete before they are served.
    std::ofstream(folder / "page.html") << "<html>" << std::string(500, 'p') << "</html>";
    std::ofstream(folder / "app.3fa91c2e.js") << "var app = 1;";
    // Two bytes stand in for a precompressed copy. A length of 2 in the answer proves that this
    // file was sent and not the 12-byte script next to it.
    std::ofstream(folder / "app.3fa91c2e.js.br") << "br";
    StaticFiles statics(folder.string());
    using Kind = StaticFiles::Answer::Kind;
    // A request lists the target, the range, the validator to match and the accepted codings. Gzip
    // is answered from memory as a Reply, while a plain or precompressed file goes out as a File
    // with offset and length. A range turns compression off: "bytes=2-4" gives offset 2 and length
    // 4 - 2 + 1 = 3 of the plain page, although gzip was offered.
    const struct {
        StaticFiles::Request request;
        Kind kind;
        int status;
        const char* coding;  // Content-Encoding, "" for none
        uint64_t offset, length;
    } cases[] = {
        {{"/page.html", "", "", "gzip"}, Kind::Reply, 200, "gzip", 0, 0},
        {{"/page.html", "", "", ""}, Kind::File, 200, "", 0, 513},
        {{"/app.3fa91c2e.js", "", "", "gzip, br"}, Kind::File, 200, "br", 0, 2},
        {{"/app.3fa91c2e.js", "", "", "gzip"}, Kind::Reply, 200, "gzip", 0, 0},
        {{"/page.html", "bytes=2-4", "", "gzip"}, Kind::File, 206, "", 2, 3},
        {{"/page.html", "bytes=900-", "", ""}, Kind::Refusal, 416, "", 0, 0},
        {{"/page.html", "", "*", "gzip"}, Kind::Reply, 304, "", 0, 0},
        {{"/missing.html", "", "", ""}, Kind::Refusal, 404, "", 0, 0},
        {{"/..%2fpage.html", "", "", ""}, Kind::Refusal, 400, "", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string name(c.request.target);
        auto answer = statics.Serve(c.request);
        EXPECT_EQ(answer.kind, c.kind) << name;
        EXPECT_EQ(answer.status, c.status) << name;
        std::string coding, cacheControl;
        for (auto& [header, value] : answer.headers) {
            if (header == "Content-Encoding") coding = value;
            if (header == "Cache-Control") cacheControl = value;
        }
        EXPECT_EQ(coding, c.coding) << name;
        EXPECT_EQ(answer.fd >= 0, c.kind == Kind::File) << name;
        // The descriptor belongs to the caller once Serve returns, so it has to be closed here.
        if (answer.fd >= 0) ::close(answer.fd);
        EXPECT_EQ(answer.offset, c.offset) << name;
        EXPECT_EQ(answer.length, c.length) << name;
        // A 304 is a Reply as well but carries no body, hence the check on the status.
        EXPECT_EQ(answer.body != nullptr, c.kind == Kind::Reply && c.status == 200) << name;
        // Hashed names may be cached for good because changed content gets a new name; other names
        // must be revalidated on each use. The 304 and 206 answers carry the header too.
        if (c.status < 400) {
            const bool hashed = name.find("3fa91c2e") != std::string::npos;
            EXPECT_EQ(cacheControl, hashed ? "public, max-age=31536000, immutable" : "no-cache") << name;
        }
    }
    // Comparing the whole list shows that a 416 has no other header. It names the full size, 513,
    // so the client can ask again within it. A refusal opens no descriptor, so there is nothing to
    // close.
    EXPECT_EQ(statics.Serve({"/page.html", "bytes=900-", "", ""}).headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Range", "bytes */513"}}));
    std::filesystem::remove_all(folder);
}

TEST(RecipientKey, OneMailboxSpelledManyWaysCountsAsOne) {
    const char* same[] = {"x@example.com",       "X@Example.COM",         "x@example.com.",     "\"x\"@example.com",
                          "x+offer@example.com", "\"X+a\"@example.com..", "\"\\x\"@example.com"};
    for (const char* address : same)
        EXPECT_EQ(ServiceEndpoints::RecipientKey(address), "x@example.com") << address;
    EXPECT_NE(ServiceEndpoints::RecipientKey("y@example.com"), "x@example.com");
    EXPECT_NE(ServiceEndpoints::RecipientKey("x@example.org"), "x@example.com");
    // An at sign inside the quotes belongs to the local part; the domain starts after the last
    // one.
    EXPECT_EQ(ServiceEndpoints::RecipientKey("\"a@b\"@example.com"), "a@b@example.com");
}

TEST(MailMessage, HeadersThenMultipartWithHtmlAndAttachment) {
    MailMessage::Parts parts;
    parts.from = "Skarvo <no-reply@skarvo.example>";
    parts.to = "anna@example.com";
    parts.subject = "Din konfiguration \xC3\xA6";
    parts.sceneId = "0123456789abcdef0123456789abcdef";
    parts.html = "<p>Hej</p>";
    parts.image = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x');
    parts.imageMime = "image/jpeg";
    std::string m = MailMessage::Build(parts);

    // The first blank line ends the headers. Keeping two characters more leaves the last header
    // its line end, so the searches below can include "\r\n" whichever header comes last.
    size_t split = m.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    std::string headers = m.substr(0, split + 2);
    EXPECT_NE(headers.find("From: Skarvo <no-reply@skarvo.example>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("To: <anna@example.com>\r\n"), std::string::npos);
    // A subject with characters outside ASCII has to travel as an encoded word, since plain header
    // text cannot carry them.
    EXPECT_NE(headers.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(headers.find("MIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Date: "), std::string::npos);
    // The same scene's message has the same id however often it is built.
    EXPECT_NE(headers.find("Message-ID: <0123456789abcdef0123456789abcdef@skarvo.example>\r\n"), std::string::npos);
    EXPECT_NE(m.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
    EXPECT_NE(m.find("Content-Disposition: attachment; filename=\"screenshot.jpg\""), std::string::npos);
    // Covers the headers and all parts of the body: each line feed must follow a carriage return,
    // as mail transport requires.
    for (size_t i = 0; i < m.size(); ++i)
        ASSERT_FALSE(m[i] == '\n' && (i == 0 || m[i - 1] != '\r')) << "bare line feed at " << i;
}

// The app links the stored room before the scene has an id; the message
// carries the id wherever the body marks it.
TEST(MailMessage, SceneIdTakesThePlaceOfEveryMark) {
    MailMessage::Parts parts;
    parts.from = "no-reply@skarvo.example";
    parts.to = "anna@example.com";
    parts.sceneId = "0123456789abcdef0123456789abcdef";
    // One mark sits inside a link and one in the text, so replacing only the first would be
    // noticed.
    parts.html = "<a href=\"https://dealer.example/?lang=da&amp;id={{sceneID}}\">Open</a><p>{{sceneID}}</p>";
    parts.image = std::string("\xFF\xD8\xFF\xE0", 4);
    parts.imageMime = "image/jpeg";
    const std::string m = MailMessage::Build(parts);
    // Finds the header of the HTML part first and then the blank line after it, because the first
    // blank line of the message ends the outer headers.
    const size_t start = m.find("\r\n\r\n", m.find("Content-Type: text/html"));
    ASSERT_NE(start, std::string::npos);
    // The Base64 alphabet has no "-", so the next "--" is the start of the part's boundary and the
    // text before it is the whole encoded body.
    std::string encoded = m.substr(start + 4, m.find("--", start) - start - 4);
    std::erase(encoded, '\r');
    std::erase(encoded, '\n');
    auto html = Base64Encoding::Decode(encoded);
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("<a href=\"https://dealer.example/?lang=da&amp;id=" + parts.sceneId + "\">Open</a><p>" +
                         parts.sceneId + "</p>"),
              std::string::npos)
        << *html;
    EXPECT_EQ(html->find("{{sceneID}}"), std::string::npos);
}

TEST(SceneCache, KeepsWithinItsBudgetGivesRecentlyReadAnswersASecondChance) {
    auto body = [](char c) { return std::make_shared<const std::string>(std::string(1000, c)); };
    SceneCache cache(10000);
    cache.Put("a", body('a'), 1);
    cache.Put("b", body('b'), 1);
    // This read is what marks "a" for its second chance; without it "a" would be as easy to drop
    // as "b".
    ASSERT_TRUE(cache.Find("a", 1));
    // Eight answers fit; the ninth makes the hand go round once.
    for (char c = 'c'; c <= 'i'; ++c)
        cache.Put(std::string(1, c), body(c), 1);
    EXPECT_LE(cache.Bytes(), 10000u);
    // Nine bodies of 1000 bytes would fit in 10000 by themselves. Only eight do, so an entry is
    // charged for more than its text: at least 1112 bytes and at most 1250.
    EXPECT_EQ(cache.Count(), 8u);
    // "a" was read, "b" was not: the hand kept the first and dropped the second.
    ASSERT_TRUE(cache.Find("a", 1));
    EXPECT_EQ(*cache.Find("a", 1), std::string(1000, 'a'));
    EXPECT_FALSE(cache.Find("b", 1));
    EXPECT_TRUE(cache.Find("i", 1));
    // Seventeen more answers push the hand round several times, and the budget must still hold.
    for (char c = 'j'; c <= 'z'; ++c)
        cache.Put(std::string(1, c), body(c), 1);
    EXPECT_LE(cache.Bytes(), 10000u);
    // Too large for a quarter of the budget: answered, not kept.
    cache.Put("big", std::make_shared<const std::string>(std::string(3000, 'x')), 1);
    // A quarter of 10000 is 2500, and the body has 3000 bytes.
    EXPECT_FALSE(cache.Find("big", 1));
}

TEST(SceneCache, ANewCatalogueGenerationDropsEverythingAndOlderAnswersAreNotKept) {
    // The budget is far larger than the bodies, so the misses below come from the generation and
    // not from lack of room.
    SceneCache cache(1 << 20);
    cache.Put("s", std::make_shared<const std::string>("old"), 1);
    EXPECT_FALSE(cache.Find("s", 2));
    cache.Put("s", std::make_shared<const std::string>("new"), 2);
    EXPECT_EQ(*cache.Find("s", 2), "new");
    // Built before the import by a slower request: not kept.
    cache.Put("t", std::make_shared<const std::string>("stale"), 1);
    EXPECT_FALSE(cache.Find("t", 2));
    // The generation has to match exactly: a request still on the old catalogue must not get an
    // answer built from the new one.
    EXPECT_FALSE(cache.Find("s", 1));
    // A budget of zero turns the cache off: Put is accepted and keeps nothing.
    SceneCache off(0);
    off.Put("s", std::make_shared<const std::string>("x"), 1);
    EXPECT_FALSE(off.Find("s", 1));
}

// The user name stays and the password goes, from the user part and from the query. A password may
// itself contain "@", so the user part runs to the last one before the host. The "?" goes too when
// no parameter is left, and a text that is not a URL is replaced whole.
TEST(PgDatabase, AddressesLoseTheirPasswordForTheLog) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://skarvo:s3cr@t@db.example:5432/skarvo", "postgresql://skarvo@db.example:5432/skarvo"},
        {"postgresql://skarvo:pw@db.example/skarvo?sslmode=require&password=pw2&connect_timeout=3",
         "postgresql://skarvo@db.example/skarvo?sslmode=require&connect_timeout=3"},
        {"postgres://db.example/skarvo?password=pw", "postgres://db.example/skarvo"},
        {"postgresql://skarvo@[::1]:5433/skarvo", "postgresql://skarvo@[::1]:5433/skarvo"},
        {"postgresql:///skarvo?host=/run/postgresql", "postgresql:///skarvo?host=/run/postgresql"},
        {"host=db.example password=pw", "(a PostgreSQL address)"},
    };
    for (auto& [url, shown] : cases)
        EXPECT_EQ(PgDatabase::Redacted(url), shown) << url;
}

TEST(PgDatabase, NumberedParametersOutsideQuotedText) {
    // All digits after the mark form one number: ?12 becomes $12, not $1 followed by a 2.
    EXPECT_EQ(PgDatabase::Numbered("SELECT a FROM t WHERE b = ?1 AND c = '?2' AND d = ?12"),
              "SELECT a FROM t WHERE b = $1 AND c = '?2' AND d = $12");
    // The doubled quote in 'it''s ?3' does not end the text, so ?3 stays as written and the
    // numbering outside goes on with ?2.
    EXPECT_EQ(PgDatabase::Numbered("SELECT '?' || ?1, 'it''s ?3', ?2"), "SELECT '?' || $1, 'it''s ?3', $2");
}

// A database made before the languages had codes opens with an empty code for each.
TEST(DatabaseSchema, OlderLanguagesTableGainsItsCodeColumn) {
    const std::string path = testing::TempDir() + "/older-languages.db";
    // A file left by an interrupted run would already hold the table, and the CREATE TABLE below
    // would fail.
    std::remove(path.c_str());
    {
        SqliteDatabase db(path, true);
        db.Execute(
            "CREATE TABLE languages(id INTEGER PRIMARY KEY, name TEXT NOT NULL, seq INTEGER NOT NULL);"
            "INSERT INTO languages VALUES(1, 'Dansk', 0);");
        // The table already exists here, so creating only what is absent is not enough: the column
        // has to be added to it and the stored row kept. The second call finds the column in place
        // and must not try to add it again.
        DatabaseSchema::Create(db);
        DatabaseSchema::Create(db);  // and again at the next start
    }
    // The block above has closed its connection, so this one reads what was really written to the
    // file.
    SqliteDatabase db(path, false);
    auto q = db.Prepare("SELECT name, code FROM languages");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Text(0), "Dansk");
    EXPECT_EQ(q.Text(1), "");
    std::remove(path.c_str());
}
