// A cabinet dragged onto its neighbour in the real window, with real X input:
// red while it is held where it cannot stand, and on release back where it
// was with the blocked-position popup naming the neighbour.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

// The display texts of a language as the service seeds them.
std::map<std::string, std::string> Texts(int language) {
    std::ifstream in(SKARVO_SOURCE_DIR "/content/catalogue/texts/" + std::to_string(language) + ".json");
    const nlohmann::json table = nlohmann::json::parse(in);
    std::map<std::string, std::string> out;
    for (const auto& v : table["variables"])
        out[v["key"].get<std::string>()] = v["value"].get<std::string>();
    return out;
}

float WallX(const Json& p) {
    return p["surfacePosition"][0].get<float>();
}

// Mean of red minus blue in a square around a point of an RGBA picture (rows top first).
double Redness(const std::vector<unsigned char>& rgba, int width, Vector2 at, int half) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            if (i + 2 >= rgba.size()) continue;
            sum += static_cast<int>(rgba[i]) - static_cast<int>(rgba[i + 2]);
            ++n;
        }
    return n ? sum / n : 0;
}

TEST(BlockedDropWindowTest, CabinetHeldOverItsNeighbourIsRedAndItsDropIsExplained) {
    if (std::string missing = WindowSession::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
    ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    WindowSession::Options options;
    options.appArgs = {"--scene-file", SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json"};
    WindowSession session;
    session.UseService(service.baseAddress());
    ASSERT_TRUE(session.Start(error, options)) << error;

    Json d = session.DumpUntil([](const Json& j) { return !ButtonAt(j, "/DealerSplash/Card/Start").is_null(); }, 180);
    ASSERT_FALSE(ButtonAt(d, "/DealerSplash/Card/Start").is_null()) << session.Log();
    ASSERT_TRUE(session.Click(Point(ButtonAt(d, "/DealerSplash/Card/Start"))));
    ASSERT_TRUE(session.WaitForLog("Opened " SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json", 120))
        << session.Log();
    // Settled: the splash gone and the stored room's products on screen.
    d = session.DumpUntil([](const Json& j) {
        if (j.value("step", "") != "room" || j["products"].empty()) return false;
        for (const Json& p : j["products"])
            if (p.contains("surface") && !p.contains("grip")) return false;
        return true;
    });
    ASSERT_EQ(d.value("step", ""), "room") << d.dump();

    // Two floor cabinets side by side on the back wall: one is dragged onto the other.
    int moved = -1, neighbour = -1;
    for (const Json& a : d["products"])
        for (const Json& b : d["products"]) {
            const bool beside = a.value("surface", "") == "BackWall" && b.value("surface", "") == "BackWall" &&
                                a["carrier"].is_null() && b["carrier"].is_null() && a.contains("grip") &&
                                std::fabs(WallX(a) - WallX(b)) > 0.2f && std::fabs(WallX(a) - WallX(b)) < 0.6f;
            if (beside && moved < 0) {
                moved = a["index"].get<int>();
                neighbour = b["index"].get<int>();
            }
        }
    ASSERT_GE(moved, 0) << d["products"].dump();
    const Json before = d["products"][moved], other = d["products"][neighbour];
    const Vector2 grip = Point(before["grip"]);
    const Vector2 onto = grip + Vector2(other["screen"][0].get<float>() - before["screen"][0].get<float>(), 0);
    std::vector<unsigned char> still, held, after;
    int w = 0, h = 0;
    ASSERT_TRUE(session.Screenshot("blocked-drop-before", still, w, h));

    ASSERT_TRUE(session.DragAndHold(grip, onto));
    d = session.DumpUntil([](const Json& j) { return j.value("dragBlocked", false); }, 20);
    ASSERT_TRUE(d.value("dragBlocked", false)) << d.dump();
    EXPECT_TRUE(d["popup"].is_null());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // drawn at rest
    ASSERT_TRUE(session.Screenshot("blocked-drop-held", held, w, h));
    // The held cabinet in front of its neighbour is tinted red.
    const Vector2 shown = Point(session.Dump()["products"][moved]["screen"]);
    EXPECT_GT(Redness(held, w, shown, 10), Redness(still, w, shown, 10) + 25) << "no red where it is held";

    ASSERT_TRUE(session.Xdo({"mouseup", "1"}));
    d = session.DumpUntil([](const Json& j) { return !j["popup"].is_null(); }, 20);
    ASSERT_FALSE(d["popup"].is_null()) << "the refused drop said nothing";
    const auto danish = Texts(1);
    EXPECT_EQ(d["popup"]["title"], danish.at("BLOCKED_POSITION_TITLE"));
    // The message names the neighbour where its text has the mark.
    std::string expected = danish.at("BLOCKED_POSITION");
    expected.replace(expected.find('#'), 1, danish.at(other["key"].get<std::string>()));
    EXPECT_EQ(d["popup"]["text"], expected);
    EXPECT_FALSE(d.value("dragBlocked", true));
    EXPECT_NEAR(WallX(d["products"][moved]), WallX(before), 1e-3) << "not back where it was";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(session.Screenshot("blocked-drop-popup", after, w, h));

    // Its button puts the popup away.
    ASSERT_FALSE(ButtonAt(d, "/Popup/Card/Ok").is_null()) << d["buttons"].dump();
    ASSERT_TRUE(session.Click(Point(ButtonAt(d, "/Popup/Card/Ok"))));
    d = session.DumpUntil([](const Json& j) { return j["popup"].is_null(); }, 20);
    EXPECT_TRUE(d["popup"].is_null());
}

}  // namespace
