// What the room keeps in sight, in the real window with real X input against
// the real service: the running total against the price list, the undo and
// redo buttons with their steps, the notice after a removal, and the quote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "WindowSession.h"
#include "support/PdfReader.h"
#include "support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;

const Vector2 kFloorModules{140, 178};
const Vector2 kDrop{700, 300};
const char* kTile = "Items/FLOOR_MODULE_70";

// The first shown button whose path holds `part`; null when none.
Json Button(const Json& d, const std::string& part) {
    if (!d.is_object() || !d["buttons"].is_object()) return Json();
    for (const auto& [path, where] : d["buttons"].items())
        if (path.find(part) != std::string::npos) return where;
    return Json();
}

size_t Products(const Json& d) {
    return d.is_object() ? d["products"].size() : 0;
}

// The bill of a dump priced from the country's price list as the service seeds it.
int BillTotal(const Json& d, int country, int& count) {
    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/pricelists/" + std::to_string(country) + ".json");
    const Json list = Json::parse(in, nullptr, false);
    std::map<std::string, int> price;
    for (const Json& item : list["items"])
        price.emplace(item.value("number", ""), item.value("price", 0));
    int total = 0;
    count = 0;
    for (const Json& line : d["bill"]) {
        count += line.value("count", 0);
        total += line.value("count", 0) * price[line.value("item", "")];
    }
    return total;
}

class RoomStatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        WindowSession::Options options;
        options.country = kCountry;
        session.UseService(service.baseAddress());
        ASSERT_TRUE(session.Start(error, options)) << error;
    }

    // Clicks what `part` names once it shows and all is still; the dump once `done` holds.
    Json Press(const std::string& part, const std::function<bool(const Json&)>& done) {
        Json d = session.DumpWhenSettled([&](const Json& j) { return !Button(j, part).is_null(); });
        if (Button(d, part).is_null()) {
            ADD_FAILURE() << "no " << part << " in " << d["buttons"].dump();
            return d;
        }
        if (!session.Click(Point(Button(d, part)))) return Json();
        return session.DumpWhenSettled(done);
    }
    // The total over the room agrees with the bill priced from the price list.
    static void ExpectTotalOfBill(const Json& d) {
        int count = 0;
        const int total = BillTotal(d, kCountry, count);
        EXPECT_TRUE(d["roomTotal"].value("shown", false)) << d["roomTotal"].dump();
        EXPECT_EQ(d["roomTotal"].value("count", -1), count) << d["bill"].dump();
        EXPECT_EQ(d["roomTotal"].value("total", -1), total) << d["bill"].dump();
        EXPECT_NE(d["roomTotal"].value("text", "").find(std::to_string(total)), std::string::npos)
            << d["roomTotal"].dump();
    }

    static constexpr int kCountry = 2;  // the United Kingdom, in English
    ServiceProcess service;
    WindowSession session;
};

TEST_F(RoomStatusWindowTest, TotalUndoButtonsRemovalNoticeAndQuote) {
    Json d = Press("DealerSplash/Card/Start", [](const Json& j) { return j.value("step", "") == "room"; });
    ASSERT_EQ(d.value("step", ""), "room") << session.Log();
    // Nothing to undo or redo yet; an empty room costs nothing.
    EXPECT_EQ(d["undo"]["undo"], false) << d["undo"].dump();
    EXPECT_EQ(d["undo"]["redo"], false);
    EXPECT_EQ(d["roomTotal"].value("count", -1), 0) << d["roomTotal"].dump();

    // Added: counted and priced, the step named.
    d = session.ClickThen(kFloorModules, [](const Json& j) { return !ButtonAt(j, kTile).is_null(); });
    ASSERT_FALSE(ButtonAt(d, kTile).is_null()) << d["buttons"].dump();
    ASSERT_TRUE(session.Drag(Point(ButtonAt(d, kTile)), kDrop));
    d = session.DumpWhenSettled([](const Json& j) { return Products(j) > 0 && j["roomTotal"].value("count", 0) > 0; });
    const size_t furnished = Products(d);
    ASSERT_GT(furnished, 0u) << session.Log();
    ExpectTotalOfBill(d);
    EXPECT_EQ(d["undo"]["undo"], true);
    EXPECT_EQ(d["undo"].value("undoTip", ""), "Undo: add Floor module 70 cm") << d["undo"].dump();
    const Json furnishedTotal = d["roomTotal"];

    // Moved along the floor: the step is the move, the price the same.
    int module = -1;
    for (const Json& p : d["products"])
        if (p.value("key", "") == "FLOOR_MODULE_70" && p["carrier"].is_null()) module = p["index"].get<int>();
    ASSERT_GE(module, 0) << d["products"].dump();
    const Vector2 grip = Point(d["products"][module]["grip"]);
    ASSERT_TRUE(session.Drag(grip, grip + Vector2{-160, 0}));
    d = session.DumpWhenSettled(
        [](const Json& j) { return j["undo"].value("undoTip", "").rfind("Undo: move", 0) == 0; });
    EXPECT_EQ(d["undo"].value("undoTip", ""), "Undo: move Floor module 70 cm") << d["undo"].dump();
    ExpectTotalOfBill(d);

    // The pointer over the undo button shows its tip.
    const Vector2 undo = Point(Button(d, "Undo buttons/UndoButton"));
    ASSERT_TRUE(session.Xdo({"mousemove", std::to_string(int(undo.x)), std::to_string(int(undo.y))}));
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    d = session.DumpWhenSettled([](const Json& j) { return j["undo"]["undo"] == true; });
    EXPECT_TRUE(session.Screenshot("room-status-undo-tip", rgba, w, h));

    // Undone to the start with the button: nothing left to undo, the room empty and free again.
    d = session.ClickThen(
        undo, [](const Json& j) { return j["undo"].value("undoTip", "") != "Undo: move Floor module 70 cm"; });
    d = session.ClickThen(undo, [](const Json& j) { return j["undo"]["undo"] == false; });
    EXPECT_EQ(d["undo"]["undo"], false) << d["undo"].dump();
    EXPECT_EQ(d["undo"]["redo"], true);
    EXPECT_EQ(Products(d), 0u);
    EXPECT_EQ(d["roomTotal"].value("count", -1), 0);
    EXPECT_EQ(d["roomTotal"].value("total", -1), 0);
    // Redone: the same total as before.
    d = Press("Undo buttons/RedoButton", [](const Json& j) { return Products(j) > 0; });
    EXPECT_EQ(d["roomTotal"], furnishedTotal);
    EXPECT_EQ(d["undo"].value("undoTip", ""), "Undo: add Floor module 70 cm");

    // Removed with Ctrl+Delete from the inspector: the notice offers it back.
    for (const Json& p : d["products"])
        if (p.value("key", "") == "FLOOR_MODULE_70" && p["carrier"].is_null()) module = p["index"].get<int>();
    d = session.ClickThen(Point(d["products"][module]["grip"]),
                          [](const Json& j) { return j["inspector"].value("open", false); });
    ASSERT_TRUE(d["inspector"].value("open", false)) << d["inspector"].dump();
    ASSERT_TRUE(session.Chord({"ctrl"}, "Delete"));
    d = session.DumpWhenSettled([](const Json& j) { return Products(j) == 0; });
    ASSERT_EQ(Products(d), 0u);
    EXPECT_EQ(d["undo"].value("notice", ""), "Removed  \u2014  [b]Undo[/b]") << d["undo"].dump();
    EXPECT_EQ(d["roomTotal"].value("count", -1), 0);
    EXPECT_TRUE(session.Screenshot("room-status-removed", rgba, w, h));
    d = Press("Undo buttons/RemovedNotice", [](const Json& j) { return Products(j) > 0; });
    EXPECT_EQ(Products(d), furnished);
    EXPECT_EQ(d["undo"].value("notice", "x"), "");
    EXPECT_EQ(d["roomTotal"], furnishedTotal);

    // The quote from the price list: the dealer's address, the VAT and validity lines, the picture.
    if (!PdfReader::MissingTools().empty()) GTEST_SKIP() << PdfReader::MissingTools();
    d = Press("RoomButtons/PriceListButton",
              [](const Json& j) { return !Button(j, "PricelistWindow/Card/Close").is_null(); });
    d = Press("/Quote", [&](const Json&) { return session.Logged("Quote saved to "); });
    ASSERT_TRUE(session.WaitForLog("Quote saved to ", 60)) << session.Log();
    const std::string log = session.Log();
    const size_t at = log.find("Quote saved to ") + 15;
    const std::string pdf = log.substr(at, log.find('\n', at) - at);
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    const std::string text = PdfReader::Text(pdf);
    for (const char* line : {"14 Marylebone Lane, London W1U 2NE", "Tel. +44 20 7946 0123",
                             "All prices include VAT at 20%.", "This quote is valid until"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    ASSERT_TRUE(PdfReader::Render(pdf, 1, 60, w, h, rgba));
    EXPECT_GT(PdfReader::ColouredShare(rgba), 0.05);
}

}  // namespace
