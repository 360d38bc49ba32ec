#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Px(int v) {
    return std::to_string(v);
}

// Where the authored buttons sit in a 1280x720 window (window pixels from the
// top-left): the second country button, the confirmation's Confirm button, the
// splash's Start button and the room's price list button.
constexpr int kSecondCountry[] = {768, 217};
constexpr int kConfirm[] = {640, 384};
constexpr int kSplashStart[] = {808, 558};
constexpr int kPriceList[] = {1204, 30};

// The service and the app in a real window, walking the start-up flow.
class StartupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string missing = WindowSession::MissingTools(); !missing.empty()) GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        session.UseService(service.baseAddress());
    }
    void TearDown() override {
        session.Stop();
        service.Stop();
    }

    void StartApp(const WindowSession::Options& options) {
        std::string error;
        ASSERT_TRUE(session.Start(error, options)) << error;
    }
    // Waits for the app to report that step of the start-up flow.
    bool WaitForStep(const std::string& step, int seconds = 90) {
        if (!session.WaitForLog("start-up step \"" + step + "\"", seconds)) return false;
        Sleep(600);  // fades finish
        return true;
    }
    // A press and release at a person's pace, as the X server delivers them.
    bool Click(const int (&at)[2]) {
        bool ok = session.Xdo({"mousemove", Px(at[0]), Px(at[1])});
        Sleep(150);
        ok = ok && session.Xdo({"mousedown", "1"});
        Sleep(120);
        ok = ok && session.Xdo({"mouseup", "1"});
        Sleep(300);
        return ok;
    }
    // Press, a move in small steps at a person's pace, release.
    bool Drag(const int (&from)[2], const int (&to)[2]) {
        bool ok = session.Xdo({"mousemove", Px(from[0]), Px(from[1])});
        Sleep(150);
        ok = ok && session.Xdo({"mousedown", "1"});
        // Software-rendered frames are slow on a loaded machine: the press must be seen where it began.
        Sleep(1500);
        for (int i = 1; ok && i <= 12; ++i) {
            Sleep(150);
            ok = session.Xdo(
                {"mousemove", Px(from[0] + (to[0] - from[0]) * i / 12), Px(from[1] + (to[1] - from[1]) * i / 12)});
        }
        Sleep(2000);  // the product follows to the end
        ok = ok && session.Xdo({"mouseup", "1"});
        Sleep(500);
        return ok;
    }
    // A press held long enough for a slow frame to see it.
    bool SlowClick(const int (&at)[2]) {
        bool ok = session.Xdo({"mousemove", Px(at[0]), Px(at[1])});
        Sleep(400);
        ok = ok && session.Xdo({"mousedown", "1"});
        Sleep(1200);
        return ok && session.Xdo({"mouseup", "1"});
    }
    bool Screenshot(const std::string& name, std::vector<uint8_t>& rgba) {
        int w = 0, h = 0;
        return session.Screenshot("window-" + name, rgba, w, h) && w == 1280 && h == 720;
    }
    bool DumpRoom(Json& out) {
        out = session.Dump();
        return out.is_object();
    }
    // Mean brightness of a window rectangle (pixels from the top-left).
    static double Brightness(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                size_t i = (static_cast<size_t>(y) * 1280 + x) * 4;
                sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
            }
        return sum / ((x1 - x0) * (y1 - y0));
    }
    static double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1,
                             int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    size_t i = (static_cast<size_t>(y) * 1280 + x) * 4 + c;
                    sum += std::abs(a[i] - b[i]);
                }
        return sum / ((x1 - x0) * (y1 - y0) * 3.0);
    }

    ServiceProcess service;
    WindowSession session;
};

TEST_F(StartupWindowTest, FirstRunCountryChoiceWithRealInput) {
    WindowSession::Options firstRun;
    firstRun.country = 0;
    StartApp(firstRun);
    ASSERT_TRUE(WaitForStep("country-selector")) << session.Log();
    // Where the price list button is in the room: over the selector it takes no press.
    ASSERT_TRUE(Click(kPriceList));
    ASSERT_TRUE(Click(kSecondCountry));
    Sleep(700);  // texts of the chosen language
    ASSERT_TRUE(Click(kConfirm));
    ASSERT_TRUE(WaitForStep("splash")) << session.Log();

    std::ifstream in(session.folder() + "/prefs.json");
    nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(stored.value("skarvo_countryID", 0), 2) << stored.dump();

    ASSERT_TRUE(Click(kSplashStart));
    EXPECT_TRUE(WaitForStep("room", 20)) << session.Log();
}

// Where the left menu and the room are in a 1280x720 window (window pixels from the top-left): the floor modules'
// heading, the third tile below it once open (the 70 cm module), a free spot on the floor, and the inspector's card
// once open.
constexpr int kFloorModules[] = {140, 178};
constexpr int kThirdTile[] = {72, 438};
constexpr int kDrop[] = {700, 300};
constexpr int kCard[] = {980, 500, 1250, 680};

// The app's --frame-log: one row of named columns per turn of its window loop.
std::vector<std::map<std::string, std::string>> ReadFrameLog(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    auto split = [](const std::string& text) {
        std::vector<std::string> parts;
        std::stringstream cells(text);
        for (std::string cell; std::getline(cells, cell, '\t');)
            parts.push_back(cell);
        return parts;
    };
    if (std::getline(in, line)) names = split(line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells = split(line);
        if (cells.size() != names.size()) continue;  // a line still being written
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < names.size(); ++i)
            row[names[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// A first run from the country choice to the room. The splash's Start, pressed
// as soon as it shows (while the room may still be getting ready behind the
// loading screen), is not lost. The app's frame log shows the structure that
// keeps the window responsive: the renderer prepared the room's shaders while
// the loading bar moved, the room was first drawn once it had, and the tile
// pictures of the category opened came one a turn.
TEST_F(StartupWindowTest, FirstRunToTheRoomWithStartPressedAsSoonAsItShows) {
    char pattern[] = "/tmp/skarvo-frame-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern, log = folder + "/frames.tsv";
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{folder};
    WindowSession::Options firstRun;
    firstRun.country = 0;
    firstRun.appArgs = {"--frame-log", log};
    StartApp(firstRun);
    ASSERT_TRUE(WaitForStep("country-selector")) << session.Log();
    ASSERT_TRUE(Click(kSecondCountry));
    Sleep(700);
    ASSERT_TRUE(Click(kConfirm));
    const Json shown =
        session.DumpUntil([](const Json& d) { return !ButtonAt(d, "DealerSplash/Card/Start").is_null(); }, 120);
    ASSERT_FALSE(ButtonAt(shown, "DealerSplash/Card/Start").is_null()) << session.Log();
    ASSERT_TRUE(session.Click(Point(ButtonAt(shown, "DealerSplash/Card/Start"))));
    ASSERT_TRUE(WaitForStep("room", 120)) << session.Log();

    ASSERT_TRUE(SlowClick(kFloorModules));
    int pictures = 0;
    for (auto until = Clock::now() + std::chrono::seconds(60); pictures < 3 && Clock::now() < until; Sleep(300)) {
        pictures = 0;
        for (const auto& row : ReadFrameLog(log))
            pictures += std::stoi(row.at("pictures"));
    }
    const auto rows = ReadFrameLog(log);
    ASSERT_GT(rows.size(), 10u);
    std::set<std::string> preparedWhileLoading;
    int firstRoomTurn = -1, mostPictures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (row.at("step") == "loading" && row.at("prepared") != "1.000")
            preparedWhileLoading.insert(row.at("prepared"));
        if (firstRoomTurn < 0 && row.at("drawn") != "-" && (row.at("step") == "room" || row.at("step") == "splash"))
            firstRoomTurn = static_cast<int>(i);
        mostPictures = std::max(mostPictures, std::stoi(row.at("pictures")));
    }
    EXPECT_GE(preparedWhileLoading.size(), 3u) << "the bar stood still while the renderer prepared";
    ASSERT_GE(firstRoomTurn, 0);
    EXPECT_EQ(rows[static_cast<size_t>(firstRoomTurn)].at("prepared"), "1.000");
    EXPECT_GE(pictures, 3);
    EXPECT_EQ(mostPictures, 1);
}

TEST_F(StartupWindowTest, TileDraggedIntoTheRoomAndClickedOpensTheInspector) {
    // Country 1 chosen before; the pictures are compared pixel by pixel: every frame at full
    // quality, none of the cheaper ones a slow renderer draws while things move.
    WindowSession::Options options;
    options.appArgs = {"--quality", "high"};
    StartApp(options);
    ASSERT_TRUE(WaitForStep("splash")) << session.Log();
    ASSERT_TRUE(Click(kSplashStart));
    ASSERT_TRUE(WaitForStep("room", 20)) << session.Log();
    Sleep(800);

    Json before, after, closed;
    ASSERT_TRUE(DumpRoom(before)) << session.Log();
    EXPECT_TRUE(before["selection"].is_null()) << before.dump();
    std::vector<uint8_t> room, empty, placed, inspected, left;
    ASSERT_TRUE(Screenshot("room", room));
    // The category's tiles show below its heading (a press the loaded machine missed is made again).
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        ASSERT_TRUE(SlowClick(kFloorModules));
        for (auto until = Clock::now() + std::chrono::seconds(20); !open && Clock::now() < until;) {
            Sleep(500);
            ASSERT_TRUE(Screenshot("menu-open", empty));
            open = Difference(room, empty, 12, 364, 132, 512) > 5.0;
        }
    }
    ASSERT_TRUE(open) << session.Log();
    Sleep(800);  // fade finished
    ASSERT_TRUE(Screenshot("menu-open", empty));
    // The module stands in the room (it slides back against the wall): the middle of what changed.
    long sumX = 0, sumY = 0, count = 0;
    for (int attempt = 0; attempt < 3 && count <= 800; ++attempt) {
        ASSERT_TRUE(Drag(kThirdTile, kDrop));
        for (auto until = Clock::now() + std::chrono::seconds(20); count <= 800 && Clock::now() < until;) {
            Sleep(300);
            ASSERT_TRUE(Screenshot("module-placed", placed));
            sumX = sumY = count = 0;
            for (int y = 60; y < 700; ++y)
                for (int x = 300; x < 940; ++x)
                    if (Difference(empty, placed, x, y, x + 1, y + 1) > 20) sumX += x, sumY += y, ++count;
        }
    }
    ASSERT_GT(count, 800) << "no module on screen\n" << session.Log();
    const int module[] = {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};

    // The inspector's white card fades in over the right of the room. A loaded machine may draw a
    // frame only every second or so and miss a quick press: clicking the same product again is harmless.
    auto inspect = [&] {
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            if (!SlowClick(module)) return false;
            for (auto until = Clock::now() + std::chrono::seconds(20); !shown && Clock::now() < until;) {
                if (!Screenshot("inspector-open", inspected)) return false;
                shown = Brightness(inspected, kCard[0], kCard[1], kCard[2], kCard[3]) > 245.0;
                if (!shown) Sleep(300);
            }
        }
        return shown;
    };
    EXPECT_TRUE(inspect());
    EXPECT_GT(Difference(placed, inspected, kCard[0], kCard[1], kCard[2], kCard[3]), 10.0);

    // One more 70 cm module, on the floor against the wall behind the drop, selected, and on the bill.
    ASSERT_TRUE(DumpRoom(after)) << session.Log();
    auto modules = [](const Json& r) {
        int n = 0;
        for (const auto& p : r["products"])
            n += p.value("key", "") == "FLOOR_MODULE_70";
        return n;
    };
    auto billed = [](const Json& r) {
        int n = 0;
        for (const auto& line : r["bill"])
            n += line.value("count", 0);
        return n;
    };
    EXPECT_EQ(modules(after), modules(before) + 1) << after.dump();
    EXPECT_GT(billed(after), billed(before)) << after.dump();
    ASSERT_TRUE(after["selection"].is_number_integer()) << after.dump();
    const Json& chosen = after["products"].at(after["selection"].get<size_t>());
    EXPECT_EQ(chosen.value("key", ""), "FLOOR_MODULE_70") << chosen.dump();
    EXPECT_EQ(chosen.value("surface", ""), "BackWall") << chosen.dump();
    EXPECT_TRUE(chosen["carrier"].is_null()) << chosen.dump();
    EXPECT_LT(chosen["position"][1].get<double>(), 0.2) << chosen.dump();

    // Escape from the keyboard closes the inspector and lets the selection go.
    ASSERT_TRUE(session.Xdo({"key", "Escape"}));
    bool gone = false;
    for (auto until = Clock::now() + std::chrono::seconds(20); !gone && Clock::now() < until;) {
        Sleep(300);
        ASSERT_TRUE(Screenshot("inspector-closed", left));
        gone = Difference(placed, left, kCard[0], kCard[1], kCard[2], kCard[3]) < 3.0;
    }
    EXPECT_TRUE(gone);
    ASSERT_TRUE(DumpRoom(closed)) << session.Log();
    EXPECT_TRUE(closed["selection"].is_null()) << closed.dump();
    EXPECT_EQ(modules(closed), modules(after));

    // Ctrl+Delete from the keyboard removes the inspected module, and Ctrl+Z brings it back.
    ASSERT_TRUE(inspect());
    Json removed, back;
    auto waitFor = [&](Json& room, int count) {
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            if (!DumpRoom(room)) return false;
            if (modules(room) == count) return true;
        }
        return false;
    };
    ASSERT_TRUE(session.Xdo({"key", "ctrl+Delete"}));
    EXPECT_TRUE(waitFor(removed, modules(before))) << removed.dump();
    EXPECT_TRUE(removed["selection"].is_null()) << removed.dump();
    ASSERT_TRUE(session.Xdo({"key", "ctrl+z"}));
    EXPECT_TRUE(waitFor(back, modules(after))) << back.dump();
}

}  // namespace
