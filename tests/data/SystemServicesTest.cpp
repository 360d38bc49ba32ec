/*
 * Pins down the exact results of small helpers: digests, Base64 and URL escaping, GUIDs, date and
 * number texts, settings, stored files, JSON limits, logging, the host page and language matching.
 * Most checks are tables of input and expected output. Several helpers keep state for the whole
 * process, such as the settings path, the page bridge and environment variables. Tests that touch
 * these use a fresh temporary directory or put the state back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "DataTestSupport.h"
#include "DigestVectors.h"
#include "data/server/Extensions.h"
#include "platform/scene/HostPage.h"
#include "platform/scene/World.h"
#include "platform/system/Base64Encoding.h"
#include "platform/system/Culture.h"
#include "platform/system/Guid.h"
#include "platform/system/JsonText.h"
#include "platform/system/Log.h"
#include "platform/system/Settings.h"
#include "platform/system/StoredFile.h"
#include "platform/system/StoredSettings.h"
#include "platform/system/UrlEscape.h"
#include "platform/system/UserLanguages.h"

using Ombrix::ServerUtilities::Extensions;

namespace {

struct Vector {
    const char* input;
    const char* expected;
};

TEST(SigningHashes, Md5MatchesRfc1321Suite) {
    for (const auto& v : kMd5Vectors)
        EXPECT_EQ(Extensions::MD5Hash(v.input), v.expected) << v.input;
}

TEST(SigningHashes, Sha256HexAndBase64) {
    for (const auto& v : kSha256Vectors)
        EXPECT_EQ(Extensions::SHA256Hash(v.input, false), v.expected) << v.input;
    std::string b64 = Extensions::SHA256Hash("abc", true);
    EXPECT_EQ(b64, kSha256AbcBase64);
    // A SHA-256 digest has 32 bytes: ten groups of three give 40 characters, and the remaining two
    // bytes give four more including one "=".
    EXPECT_EQ(b64.size(), 44u);
}

TEST(SigningHashes, NonAsciiCharactersHashAsQuestionMarks) {
    // "å" is two bytes of UTF-8 but one character: it signs as one "?".
    EXPECT_EQ(Extensions::MD5Hash("\xC3\xA5"), "d1457b72c3fb323a2671125aef3eab5d");
    // The count goes by characters, not bytes: the two bytes of "ø" and the three bytes of the
    // euro sign below become a single "?" each.
    EXPECT_EQ(Extensions::MD5Hash("S\xC3\xB8rvo"), Extensions::MD5Hash("S?rvo"));
    EXPECT_EQ(Extensions::SHA256Hash("\xE2\x82\xAC", false), Extensions::SHA256Hash("?", false));
}

TEST(Encodings, Base64Rfc4648VectorsAndRoundTrip) {
    const Vector vectors[] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(Base64Encoding::Encode(v.input), v.expected);
        EXPECT_EQ(Base64Encoding::Decode(v.expected).value_or("<none>"), v.input);
    }
    // Covers all 256 byte values, zero included, so neither direction may treat the data as a C
    // string.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(Base64Encoding::Decode(Base64Encoding::Encode(all)).value_or(""), all);
    // In turn: a length that is no multiple of four, a character outside the alphabet, data after
    // padding, and padding after a complete group.
    for (const char* bad : {"Zg=", "Z!==", "Zg==Zg==", "Zm9v="})
        EXPECT_FALSE(Base64Encoding::Decode(bad)) << bad;
    // Text that ends without its padding is read only where the caller allows it.
    EXPECT_FALSE(Base64Encoding::Decode("Zm8"));
    EXPECT_EQ(Base64Encoding::Decode("Zm8", true).value_or("<none>"), "fo");
    EXPECT_EQ(Base64Encoding::Decode("Zm9vYg", true).value_or("<none>"), "foob");
    // Leniency covers only padding that is missing altogether. A single leftover character, as in
    // "Z" or "Zm9vY", holds 6 bits and cannot make a byte, and padding that is present must still
    // be right.
    for (const char* bad : {"Z", "Zm9vY", "Zg=", "Zm8==", "Zg===", "Zg=x"})
        EXPECT_FALSE(Base64Encoding::Decode(bad, true)) << bad;
}

TEST(Encodings, UrlEscapeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(UrlEscape::Escape("a-b_c.d~e"), "a-b_c.d~e");
    EXPECT_EQ(UrlEscape::Escape("a b&c=d/\xC3\xA6"), "a%20b%26c%3Dd%2F%C3%A6");
    // "+" reads as a blank, and an escape cut short, such as the final "%2", stays as it is.
    EXPECT_EQ(UrlEscape::Unescape("a%20b+c%2"), "a b c%2");
    std::string html = "<p>Tak & hilsen = 100%</p>";
    EXPECT_EQ(UrlEscape::Unescape(UrlEscape::Escape(html)), html);
}

TEST(Guids, AreVersion4InTheirTextForm) {
    // The third group must start with the version digit 4, and the fourth with 8, 9, a or b, which
    // marks the variant.
    std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string g = Guid::NewGuid();
        EXPECT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(CultureTexts, LongDateAndTimeAndFloats) {
    std::tm t{};
    // std::tm counts years from 1900, months from 0 and weekdays from Sunday, so 11 is December
    // and 3 is Wednesday.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 2;
    t.tm_wday = 3;
    t.tm_hour = 8;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(Culture::LongDate(t), "Wednesday, 02 December 2026");
    EXPECT_EQ(Culture::LongTime(t), "08:05:09");
    float f = 0;
    EXPECT_TRUE(Culture::TryParseFloat(" -1.5e2 ", f));
    EXPECT_FLOAT_EQ(f, -150.0f);
    EXPECT_TRUE(Culture::TryParseFloat("+0.25", f));
    // The decimal comma, trailing characters, a double sign and the words for non-finite values
    // are refused, while surrounding blanks and an exponent were accepted above.
    for (const char* bad : {"", "1,5", "abc", "1.5x", "+-1", "nan", "inf"})
        EXPECT_FALSE(Culture::TryParseFloat(bad, f)) << bad;
    // Expects the short form, although the nearest float to 0.1 is slightly larger.
    EXPECT_EQ(Culture::FormatFloat(0.1f), "0.1");
}

class SettingsTest : public ::testing::Test {
protected:
    // The environment belongs to the process. TearDown also runs after a failed ASSERT, so the
    // variable cannot leak into later tests.
    void TearDown() override { unsetenv("SKARVO_SERVICE_BASE_ADDRESS"); }
};

TEST_F(SettingsTest, FileValuesEnvironmentOverridesAndDefaults) {
    Settings s;
    ASSERT_TRUE(s.LoadText("# comment\nserviceBaseAddress = https://a.example\n\nhttpTimeoutSeconds=30\n"));
    EXPECT_EQ(s.GetString("serviceBaseAddress", "x"), "https://a.example");
    EXPECT_EQ(s.GetInt("httpTimeoutSeconds", 60), 30);
    EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
    // Set after the text was loaded and still wins, so the override is looked up on reading and
    // not fixed at load time.
    setenv("SKARVO_SERVICE_BASE_ADDRESS", "https://env.example", 1);
    EXPECT_EQ(s.GetString("serviceBaseAddress", "x"), "https://env.example");

    // The same call also takes a JSON object. Numbers and booleans in it can be read back, the
    // latter as the text "true".
    Settings json;
    ASSERT_TRUE(json.LoadText(R"({"httpTimeoutSeconds": 12, "serviceSalt": "abc", "flag": true})"));
    EXPECT_EQ(json.GetInt("httpTimeoutSeconds", 0), 12);
    EXPECT_EQ(json.GetString("flag", ""), "true");
}

TEST_F(SettingsTest, BadInputLeavesEarlierValuesAndWarns) {
    Settings s;
    s.Set("serviceSalt", "kept");
    std::string error;
    // The first line is valid and would replace the salt; the second makes the whole text fail.
    // Applying lines one by one would break the check on "kept" below.
    EXPECT_FALSE(s.LoadText("serviceSalt=new\nthis line has no equals sign\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_EQ(s.GetString("serviceSalt", ""), "kept");  // nothing of a failed file applies
    EXPECT_FALSE(s.LoadText("{\"a\": [1]}", &error));
    s.Set("httpTimeoutSeconds", "soon");
    LogCapture log;
    EXPECT_EQ(s.GetInt("httpTimeoutSeconds", 60), 60);
    EXPECT_TRUE(log.Contains(Log::Level::Warning, "httpTimeoutSeconds"));
    EXPECT_FALSE(log.Contains(Log::Level::Warning, "soon"));  // values are never logged
    EXPECT_EQ(Settings::EnvName("serviceTextSalt"), "SKARVO_SERVICE_TEXT_SALT");
}

TEST(StoredSettingsTest, ValuesSurviveReloadAndDamagedFileIsIgnored) {
    namespace fs = std::filesystem;
    // A fresh name per run, so that files of an earlier or parallel run cannot interfere. The
    // directory is not made here; storing the first value creates it.
    fs::path dir = fs::temp_directory_path() / ("skarvo-prefs-" + Guid::NewGuid());
    std::string path = (dir / "settings.json").string();
    StoredSettings::SetPath(path);
    EXPECT_FALSE(StoredSettings::HasKey("skarvo_countryID"));
    EXPECT_EQ(StoredSettings::GetInt("skarvo_countryID", 1), 1);
    StoredSettings::SetInt("skarvo_countryID", 3);
    StoredSettings::SetPath(path);  // forces a fresh read of the file
    EXPECT_EQ(StoredSettings::GetInt("skarvo_countryID", 1), 3);
    StoredSettings::DeleteKey("skarvo_countryID");
    StoredSettings::SetPath(path);
    EXPECT_FALSE(StoredSettings::HasKey("skarvo_countryID"));

    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the path is set again.
    std::ofstream(path) << "{ not json";
    StoredSettings::SetPath(path);
    // Created after SetPath and still sees the warning, because the file is read only when a value
    // is first asked for.
    LogCapture log;
    EXPECT_EQ(StoredSettings::GetInt("skarvo_countryID", 7), 7);
    EXPECT_EQ(log.Warnings().size(), 1u);
    fs::remove_all(dir);
}

// The nesting is counted outside strings only, with escapes followed, and
// refused before a document exists; so is a text over the size limit.
TEST(JsonTextTest, DepthAndSizeAreCheckedBeforeTheParse) {
    // 300 opening brackets without closing ones: harmless inside a string, over the limit if
    // counted.
    const std::string deep(300, '[');
    std::string objects;
    for (int i = 0; i < 257; ++i)
        objects += "{\"a\": ";
    // In the escaped-backslash row the string holds one backslash and closes, so its 300 brackets
    // count on top of the outer one. The 257 objects are never closed, yet the depth is what gets
    // reported, since it is checked first. The last text exceeds the limit by its two quotes.
    const struct {
        const char* name;
        std::string text;
        std::string error;  // empty: parses
    } cases[] = {
        {"256 levels", std::string(256, '[') + std::string(256, ']'), ""},
        {"257 levels", std::string(257, '[') + std::string(257, ']'), "nested deeper than 256 levels"},
        {"objects count as levels", objects, "nested deeper than 256 levels"},
        {"brackets in a string", "[\"" + deep + "\"]", ""},
        {"an escaped quote keeps the string open", "[\"\\\"" + deep + "\"]", ""},
        {"an escaped backslash ends it", "[\"\\\\\"" + deep + "]", "nested deeper than 256 levels"},
        {"unclosed", "{", "not valid JSON"},
        {"over the size limit", "\"" + std::string(JsonText::kMaxBytes, 'x') + "\"",
         "larger than " + std::to_string(JsonText::kMaxBytes) + " bytes"},
    };
    for (const auto& c : cases) {
        nlohmann::json doc;
        std::string error;
        EXPECT_EQ(JsonText::Parse(c.text, doc, error), c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// A message repeated every frame is written once, and its count once the
// run ends; a different message ends the run.
TEST(LogTest, RepeatsAreCountedAndWrittenOnce) {
    LogCapture log;
    for (int frame = 0; frame < 708; ++frame)
        Log::Repeating(Log::Level::Warning, "Cannot decode frame");
    // This different message makes the logger write the count for the 708 frames before it.
    Log::Repeating(Log::Level::Warning, "End of the sequence");
    Log::Repeating(Log::Level::Warning, "End of the sequence");
    Log::EndRepeats();
    // With no run open, a second call must add no line.
    Log::EndRepeats();
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Cannot decode frame",
                                                        "Cannot decode frame (708 times in all)",
                                                        "End of the sequence",
                                                        "End of the sequence (2 times in all)"}));
}

TEST(LogTest, ControlCharactersAreEscapedOnTheLine) {
    // The tab and the UTF-8 bytes stay, while a line break turns into a backslash and "n", so one
    // message cannot pass for two log lines. The last row gives its length, 15, because it
    // contains a zero byte that would otherwise end the string.
    const struct {
        std::string message;
        std::string line;
    } cases[] = {
        {"plain text, \xc3\xa6 too", "plain text, \xc3\xa6 too"},
        {"key A\tB", "key A\tB"},
        {"Unknown productKey x\n[error] forged", "Unknown productKey x\\n[error] forged"},
        {std::string("nul\0here\r\x1b[31m\x7f", 15), "nul\\x00here\\r\\x1b[31m\\x7f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::EscapeControls(c.message), c.line);
}

// A named text beside the settings file: replaced whole (no half-written
// file, no temporary left), read back, removed.
TEST(StoredFileTest, KeptBesideTheSettingsAndReplacedWhole) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("skarvo-prefs-" + Guid::NewGuid());
    StoredSettings::SetPath((dir / "settings.json").string());
    EXPECT_EQ(StoredFile::Location("autosave.json"), (dir / "autosave.json").string());
    std::string text;
    EXPECT_FALSE(StoredFile::Read("autosave.json", text));
    EXPECT_TRUE(StoredFile::Remove("autosave.json"));  // nothing there counts as removed

    ASSERT_TRUE(StoredFile::Write("autosave.json", std::string(100000, 'a')));
    // Much shorter than the first text: writing over the old file in place would leave some of the
    // 100,000 letters behind.
    ASSERT_TRUE(StoredFile::Write("autosave.json", "{\"short\": 1}"));
    ASSERT_TRUE(StoredFile::Read("autosave.json", text));
    EXPECT_EQ(text, "{\"short\": 1}");
    // Exactly one entry: no temporary file remains, and setting the path alone has not created
    // settings.json.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EXPECT_TRUE(StoredFile::Remove("autosave.json"));
    EXPECT_FALSE(StoredFile::Read("autosave.json", text));
    StoredSettings::SetPath("");
    fs::remove_all(dir);
}

class RecordingBridge : public IHostPageBridge {
public:
    // Not owned. HostPage takes the bridge itself, so the record lives in the test and can be read
    // after the bridge has been taken away.
    std::vector<std::string>* calls;
    explicit RecordingBridge(std::vector<std::string>* c) : calls(c) {}
    void CallFunction(const std::string& name, const std::string& argument) override {
        calls->push_back(name + "(" + argument + ")");
    }
    void RunScript(const std::string& script) override { calls->push_back("script:" + script); }
};

TEST(HostPageTest, MessagesReachNamedOperationsAndCallsNeedAPage) {
    World world;
    std::vector<std::string> calls;
    HostPage::CallFunction("closeLoadScreen", "");  // no page: nothing happens
    EXPECT_FALSE(HostPage::HasPage());
    HostPage::SetBridge(std::make_unique<RecordingBridge>(&calls));
    HostPage::CallFunction("OpenMagento", "basket");
    HostPage::SetBridge(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"OpenMagento(basket)"});

    std::string got;
    int id = HostPage::RegisterOperation("Loader", "GetAttributes", [&](const std::string& a) {
        got = a;
    });
    EXPECT_TRUE(HostPage::Deliver("Loader", "GetAttributes", "id=1"));
    EXPECT_EQ(got, "id=1");
    LogCapture log;
    EXPECT_FALSE(HostPage::Deliver("Loader", "Other", "x"));
    HostPage::UnregisterOperation(id);
    EXPECT_FALSE(HostPage::Deliver("Loader", "GetAttributes", "id=2"));
    // The second message was refused after unregistering, so the text of the first one is still
    // there.
    EXPECT_EQ(got, "id=1");
}

}  // namespace

// The user's language is matched to the maker's codes by the whole tag first,
// then by the main language, in the user's order; locales name their language.
TEST(UserLanguagesTest, BestMatchAndLocaleNames) {
    const std::vector<std::string> offered = {"da", "en-GB", "", "en"};
    // The expected value is an index into offered, or -1. "EN" takes 3, the exact tag, although
    // en-GB comes earlier; "en-US" has no exact match and takes 1, the first entry whose main
    // language is en. An underscore counts like a hyphen, and the blank entry at 2 is not chosen.
    const struct {
        std::vector<std::string> preferred;
        int expected;
    } cases[] = {
        {{"da-DK", "en"}, 0},  // main language
        {{"EN"}, 3},           // the whole tag before the main language, any case
        {{"en-US"}, 1},        // the first of that main language
        {{"de", "en_GB"}, 1},  // the next wish
        {{"de", "fr"}, -1},   {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserLanguages::BestMatch(c.preferred, offered), c.expected) << ::testing::PrintToString(c.preferred);
    // The encoding after "." and the modifier after "@" are dropped and the rest is put in lower
    // case; C and POSIX name no language.
    for (auto [locale, tag] :
         {std::pair{"da_DK.UTF-8", "da-dk"}, {"de_DE@euro", "de-de"}, {"C.UTF-8", ""}, {"POSIX", ""}})
        EXPECT_EQ(UserLanguages::Normalise(locale), tag) << locale;

    // A desktop without a locale wishes for nothing; LANGUAGE comes before the locale.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names) {
        // Unset and empty variables are both saved as an empty string, and the loop at the end
        // restores both as unset.
        saved.emplace_back(n, std::getenv(n) ? std::getenv(n) : "");
        unsetenv(n);
    }
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "sv:nb", 1);
    // LANGUAGE is set, but counts for nothing while the locale is C. Once LANG names a real
    // locale, its entries come first and the locale's own language last.
    EXPECT_EQ(UserLanguages::Preferred(), std::vector<std::string>{});
    setenv("LANG", "da_DK.UTF-8", 1);
    EXPECT_EQ(UserLanguages::Preferred(), (std::vector<std::string>{"sv", "nb", "da-dk"}));
    for (auto& [n, v] : saved)
        if (v.empty())
            unsetenv(n.c_str());
        else
            setenv(n.c_str(), v.c_str(), 1);
}
