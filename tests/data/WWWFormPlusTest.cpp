/*
 * Checks the form builder used for service requests: an ordered list of fields with unique keys,
 * each holding either text or bytes. Fields go in through the add and update calls, are read back
 * by key, and leave as an HttpForm or as a readable dump. Adding an existing key replaces its
 * value without moving it, and lookups of absent keys return empty results and log an error unless
 * told to be quiet.
 */
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/server/WWWFormPlus.h"
#include "platform/net/HttpForm.h"

using Ombrix::ServerUtilities::WWWFormPlus;

namespace {

// Lists the keys in field order, so a comparison catches a moved field as well as a missing or
// doubled one.
std::vector<std::string> Keys(const WWWFormPlus& f) {
    std::vector<std::string> out;
    for (auto& field : f.Fields()) out.push_back(field.key);
    return out;
}

TEST(WWWFormPlusTest, KeysStayUniqueAndKeepTheirPlace) {
    WWWFormPlus f;
    f.AddField("tokenID", "1");
    f.AddField("token", "2");
    f.AddField("countryID", 7);
    f.AddField("tokenID", "9");  // replaced in place
    f.Update("token", "8");
    EXPECT_EQ(Keys(f), (std::vector<std::string>{"tokenID", "token", "countryID"}));
    EXPECT_EQ(f.GetValue("tokenID"), "9");
    EXPECT_EQ(f.GetValue("token"), "8");
    EXPECT_EQ(f.GetValue("countryID"), "7");
    // Removing an absent key does nothing; the fields around it keep their order.
    f.Remove("missing");
    f.Remove("token");
    EXPECT_EQ(Keys(f), (std::vector<std::string>{"tokenID", "countryID"}));
    EXPECT_TRUE(f.Contains("tokenID"));
    EXPECT_FALSE(f.Contains("TokenID"));  // exact comparison
}

TEST(WWWFormPlusTest, BinaryAndTextFieldsReplaceEachOther) {
    WWWFormPlus f;
    f.AddField("image", "text");
    f.AddBinaryField("image", {1, 2, 3});
    ASSERT_NE(f.GetBytes("image"), nullptr);
    EXPECT_EQ(*f.GetBytes("image"), (std::vector<uint8_t>{1, 2, 3}));
    // A key holds one kind of value at a time, so the text is gone once bytes replace it.
    EXPECT_EQ(f.GetValue("image"), "");
    f.AddField("image", "again text");
    EXPECT_EQ(f.GetBytes("image"), nullptr);  // stale bytes are never sent
    EXPECT_EQ(f.Fields().size(), 1u);

    f.AddBinaryField("file", {0xFF});
    HttpForm http = f.ToHttpForm();
    // Stops the test here if the count is wrong, because the lines below index the fields.
    ASSERT_EQ(http.fields().size(), 2u);
    EXPECT_EQ(http.fields()[0].name, "image");
    EXPECT_FALSE(http.fields()[0].isFile);
    EXPECT_EQ(http.fields()[0].text, "again text");
    EXPECT_TRUE(http.fields()[1].isFile);
    EXPECT_EQ(http.fields()[1].bytes, (std::vector<uint8_t>{0xFF}));
    // One file field is enough to make the whole form multipart.
    EXPECT_TRUE(http.multipart());
}

TEST(WWWFormPlusTest, MissingKeysAndNullValuesAreReported) {
    LogCapture log;
    WWWFormPlus f;
    // The cast selects the C string form of the call. A null adds no field at all, not an empty
    // one.
    f.AddField("a", static_cast<const char*>(nullptr));
    EXPECT_FALSE(f.Contains("a"));
    EXPECT_TRUE(log.HasWarning("Null value added to field a"));
    log.Clear();
    // The second argument silences the report; the result for an absent key is the same either
    // way.
    EXPECT_EQ(f.GetValue("b", true), "");
    EXPECT_EQ(f.GetBytes("b", true), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(f.GetValue("b"), "");
    EXPECT_EQ(f.GetBytes("b"), nullptr);
    EXPECT_EQ(log.Messages(Log::Level::Error),
              (std::vector<std::string>{"ERROR: Key \"b\" not found!", "ERROR: Key \"b\" not found!"}));
}

TEST(WWWFormPlusTest, InspectionTextCutsValuesOfAThousandCharacters) {
    WWWFormPlus f;
    // The limit is tested from both sides: 999 characters print whole, while exactly 1000 already
    // get the mark although none are lost. Bytes are shown by their count alone.
    f.AddField("short", std::string(999, 'a'));
    f.AddField("limit", std::string(1000, 'b'));
    f.AddField("long", std::string(1500, 'c'));
    f.AddBinaryField("bin", std::vector<uint8_t>(12, 0));
    std::string expected = "WWWFormPlus:\n[short] \"" + std::string(999, 'a') + "\"\n[limit] \"" +
                           std::string(1000, 'b') + "... (Too Long)\"\n[long] \"" + std::string(1000, 'c') +
                           "... (Too Long)\"\n[bin] \"byte[] 12\"";
    EXPECT_EQ(f.ToString(), expected);

    WWWFormPlus wide;  // characters, not bytes
    std::string ae;
    // Makes 999 characters in 1998 bytes. A limit counted in bytes would cut this value; counted
    // in characters it stays whole.
    for (int i = 0; i < 999; ++i) ae += "\xC3\xA6";
    wide.AddField("k", ae);
    EXPECT_EQ(wide.ToString(), "WWWFormPlus:\n[k] \"" + ae + "\"");
}

}  // namespace
