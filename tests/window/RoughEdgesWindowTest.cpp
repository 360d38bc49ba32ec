// Small things a customer meets in the real window, with real X input: the
// debug console scrolls, the chosen wall colour and hinge side read as
// chosen, clicks without movement always open the product, the inspector
// leaves the product in sight and the wheel zooms in when rolled up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

// Pixels of the 1280x720 window (from the top-left): the splash's Start button,
// the floor modules' heading and the third tile below it once open.
const Vector2 kSplashStart{808, 558};
const Vector2 kFloorModules{140, 178};
const Vector2 kThirdTile{72, 438};
// The accent of the interface (#1f6f5c).
constexpr int kAccent[3] = {31, 111, 92};

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Px(float v) {
    return std::to_string(static_cast<int>(std::lround(v)));
}

struct Picture {
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    // How far the pixel at `at` is from the accent colour (0 on it).
    int FromAccent(Vector2 at) const {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        if (x < 0 || y < 0 || x >= width || y >= height) return 999;
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return std::abs(p[0] - kAccent[0]) + std::abs(p[1] - kAccent[1]) + std::abs(p[2] - kAccent[2]);
    }
};

class RoughEdgesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        char pattern[] = "/tmp/skarvo-edges-home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        session.UseService(service.baseAddress());
        WindowSession::Options options;
        options.country = 2;
        options.appArgs = appArgs;
        options.env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache"};
        ASSERT_TRUE(session.Start(error, options)) << error;
    }
    void TearDown() override {
        session.Stop();
        if (!home.empty()) std::filesystem::remove_all(home);
    }

    // Through the splash into the room.
    Json EnterRoom() {
        Json d = session.DumpUntil([](const Json& j) { return j.value("step", "") == "splash"; }, 180);
        EXPECT_EQ(d.value("step", ""), "splash") << d.dump();
        session.Click(kSplashStart);
        d = session.DumpUntil([](const Json& j) { return j.value("step", "") == "room"; }, 60);
        EXPECT_EQ(d.value("step", ""), "room");
        Pause(800);
        return d;
    }
    // A floor module out of the left menu, dropped at `at`; its index in the dump.
    int PlaceModule(Vector2 at, Json& d) {
        const size_t before = d["products"].size();
        session.Click(kFloorModules);
        d = session.DumpUntil([](const Json& j) { return !ButtonAt(j, "Items/FLOOR_MODULE_70").is_null(); }, 20);
        Pause(1500);  // the tiles slide in
        const Vector2 tile = Point(ButtonAt(d, "Items/FLOOR_MODULE_70"));
        session.Drag(tile.x > 0 ? tile : kThirdTile, at);
        d = session.DumpUntil([before](const Json& j) { return j["products"].size() > before; }, 30);
        for (const Json& p : d["products"])
            if (p.value("key", "").rfind("FLOOR_MODULE", 0) == 0 && p["carrier"].is_null() && p.contains("grip"))
                return p["index"].get<int>();
        return -1;
    }
    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(session.Screenshot(name, p.rgba, p.width, p.height));
        return p;
    }
    static bool Inspecting(const Json& d, int product) {
        return d["inspector"].value("open", false) && d["inspector"]["product"] == product;
    }
    static bool Overlap(const Json& a, const Json& b) {
        return a[0].get<float>() < b[2].get<float>() && b[0].get<float>() < a[2].get<float>() &&
               a[1].get<float>() < b[3].get<float>() && b[1].get<float>() < a[3].get<float>();
    }

    std::vector<std::string> appArgs;
    std::string home;
    ServiceProcess service;
    WindowSession session;
};

// The chosen wall colour is the ringed one.
TEST_F(RoughEdgesWindowTest, TheChosenWallColourShows) {
    Json d = EnterRoom();
    ASSERT_TRUE(session.Click(Point(d["tools"]["buttons"]["WallButton"])));
    d = session.DumpUntil([](const Json& j) { return !ButtonAt(j, "Colours/Sage").is_null(); }, 20);
    const Vector2 sage = Point(ButtonAt(d, "Colours/Sage")), white = Point(ButtonAt(d, "Colours/White"));
    ASSERT_GT(sage.x, 0) << d["buttons"].dump();
    ASSERT_TRUE(session.Click(sage));
    ASSERT_TRUE(session.Xdo({"mousemove", "700", "640"}));  // off the swatches
    Pause(1500);
    Picture p = Shot("edges-wall-colour");
    // The ring shows round the chosen swatch (4 pixels outside its 44), and only there.
    for (Vector2 off : {Vector2{0, -24}, Vector2{0, 24}, Vector2{-24, 0}, Vector2{24, 0}}) {
        EXPECT_LT(p.FromAccent(sage + off), 60) << "no ring round the chosen colour at " << off.x << "," << off.y;
        EXPECT_GT(p.FromAccent(white + off), 60) << "a ring round the colour left";
    }
}

// The wheel rolled up comes closer. A module at the wall's right end: the
// inspector opens where it leaves it in sight. Another in the middle, seen
// from an oblique view with the duplicator's arrows beside it: every click
// without movement on it keeps it inspected (none lands on an arrow and
// makes a copy), wherever on the module and however the press and release
// fall on frames.
TEST_F(RoughEdgesWindowTest, ClicksOnAModuleAlwaysOpenItInAnInspectorThatLeavesItInSight) {
    Json d = EnterRoom();
    const double zoom = d["camera"]["pitchYawZoom"][2].get<double>();
    ASSERT_TRUE(session.Xdo({"mousemove", "700", "300"}));
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "3", "--delay", "80", "4"}));
    d = session.DumpUntil([zoom](const Json& j) { return j["camera"]["pitchYawZoom"][2].get<double>() < zoom - 0.05; },
                          20);
    const double closer = d["camera"]["pitchYawZoom"][2].get<double>();
    EXPECT_LT(closer, zoom - 0.05) << "the wheel rolled up comes closer";
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "3", "--delay", "80", "5"}));
    d = session.DumpUntil(
        [closer](const Json& j) { return j["camera"]["pitchYawZoom"][2].get<double>() > closer + 0.05; }, 20);
    EXPECT_GT(d["camera"]["pitchYawZoom"][2].get<double>(), closer + 0.05) << "the wheel rolled down goes back";

    const int module = PlaceModule({1100, 300}, d);
    ASSERT_GE(module, 0) << d["products"].dump();
    ASSERT_TRUE(session.Click(Point(d["products"][module]["grip"])));
    d = session.DumpUntil([module](const Json& j) { return Inspecting(j, module); }, 20);
    ASSERT_TRUE(Inspecting(d, module)) << d["inspector"].dump();
    Pause(600);
    d = session.Dump();
    EXPECT_FALSE(Overlap(d["inspector"]["card"], d["products"][module]["rect"]))
        << "the inspector " << d["inspector"]["card"].dump() << " covers the module "
        << d["products"][module]["rect"].dump();
    Shot("edges-inspector-side");

    ASSERT_TRUE(session.Xdo({"key", "Escape"}));
    d = session.DumpUntil([](const Json& j) { return !j["inspector"].value("open", true); }, 10);

    // Another in the middle, turned to an oblique view, clicked all over without moving the pointer.
    const int middle = PlaceModule({640, 300}, d);
    ASSERT_GE(middle, 0) << d["products"].dump();
    ASSERT_TRUE(session.Drag({700, 560}, {940, 560}, 3));
    Pause(1500);
    d = session.Dump();
    const size_t products = d["products"].size();
    const Json hits = d["products"][middle]["hits"];
    ASSERT_GE(hits.size(), 6u) << d["products"][middle].dump();
    ASSERT_TRUE(session.Click(Point(d["products"][middle]["grip"])));
    d = session.DumpUntil([middle](const Json& j) { return Inspecting(j, middle); }, 20);
    ASSERT_TRUE(Inspecting(d, middle)) << d["inspector"].dump();
    std::vector<int> missed;
    for (size_t i = 0; i < hits.size() && i < 12; ++i) {
        const Vector2 at = Point(hits[i]);
        // A press and release in one burst of events, or held a moment.
        if (i % 2 == 0)
            ASSERT_TRUE(session.Xdo({"mousemove", Px(at.x), Px(at.y), "click", "1"}));
        else
            ASSERT_TRUE(session.Click(at));
        Pause(700);
        d = session.Dump();
        if (!Inspecting(d, middle) || d["products"].size() != products) {
            missed.push_back(static_cast<int>(i));
            break;  // what follows would click another room
        }
    }
    Shot("edges-oblique-clicks");
    EXPECT_EQ(missed, std::vector<int>{}) << "clicks that did not open the module (or made a copy)";
    EXPECT_EQ(d["products"].size(), products);
}

class HingeWindowTest : public RoughEdgesWindowTest {
protected:
    void SetUp() override {
        appArgs = {"--scene-file", SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json"};
        RoughEdgesWindowTest::SetUp();
    }
};

// The side a door hangs on reads as chosen (the accent), the other as a choice;
// choosing the other swaps them.
TEST_F(HingeWindowTest, TheChosenHingeSideReadsAsChosen) {
    Json d = EnterRoom();
    ASSERT_TRUE(session.WaitForLog("Opened " SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json", 60));
    int door = -1;
    for (const Json& p : d["products"])
        if (p.value("key", "") == "DOOR_35_TALL" && p.contains("grip")) door = p["index"].get<int>();
    ASSERT_GE(door, 0) << d["products"].dump();
    ASSERT_TRUE(session.Click(Point(d["products"][door]["grip"])));
    d = session.DumpUntil(
        [](const Json& j) {
            return j["tools"]["buttons"].contains("RightHinge") && j["tools"]["buttons"].contains("LeftHinge");
        },
        20);
    ASSERT_TRUE(d["tools"]["buttons"].contains("LeftHinge")) << d["tools"].dump();
    const Vector2 left = Point(d["tools"]["buttons"]["LeftHinge"]), right = Point(d["tools"]["buttons"]["RightHinge"]);
    auto chosen = [&](const Picture& p) {
        // The fill above the caption.
        const bool l = p.FromAccent(left + Vector2{0, -16}) < 60, r = p.FromAccent(right + Vector2{0, -16}) < 60;
        return l == r ? 0 : (l ? -1 : 1);
    };
    ASSERT_TRUE(session.Xdo({"mousemove", "700", "640"}));
    Pause(1200);
    const int before = chosen(Shot("edges-hinges"));
    ASSERT_NE(before, 0) << "one side reads as chosen";
    ASSERT_TRUE(session.Click(before < 0 ? right : left));
    ASSERT_TRUE(session.Xdo({"mousemove", "700", "640"}));
    Pause(1200);
    EXPECT_EQ(chosen(Shot("edges-hinges-swapped")), -before);
}

// The console lists every entry of a busy start (a stored room opened): the
// wheel scrolls down to the oldest and a drag brings back the newest.
TEST_F(HingeWindowTest, ConsoleScrollsThroughEveryEntry) {
    Json d = EnterRoom();
    ASSERT_TRUE(session.WaitForLog("Opened " SKARVO_SOURCE_DIR "/content/catalogue/scenes/living.json", 60));
    ASSERT_TRUE(session.Xdo({"key", "F1"}));
    d = session.DumpUntil([](const Json& j) { return j["console"].value("open", false); }, 20);
    ASSERT_TRUE(d["console"].value("open", false)) << d["console"].dump();
    ASSERT_TRUE(d["console"].value("scrolls", false)) << "more entries than lines: " << d["console"].dump();
    EXPECT_LE(d["console"].value("scroll", 1.0), 0.001);
    ASSERT_TRUE(session.Xdo({"mousemove", "640", "180"}));
    Pause(200);
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "40", "--delay", "40", "5"}));
    d = session.DumpUntil([](const Json& j) { return j["console"].value("scroll", 0.0) > 0.999; }, 20);
    EXPECT_GT(d["console"].value("scroll", 0.0), 0.999)
        << "the wheel reaches the oldest entry: " << d["console"].dump();
    Shot("edges-console-oldest");
    // A drag down brings newer ones back, the wheel rolled up the newest.
    ASSERT_TRUE(session.Drag({640, 40}, {640, 340}));
    d = session.DumpUntil([](const Json& j) { return j["console"].value("scroll", 1.0) < 0.9; }, 20);
    EXPECT_LT(d["console"].value("scroll", 1.0), 0.9) << "the drag scrolled: " << d["console"].dump();
    ASSERT_TRUE(session.Xdo({"mousemove", "640", "180"}));
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "40", "--delay", "40", "4"}));
    d = session.DumpUntil([](const Json& j) { return j["console"].value("scroll", 1.0) < 0.001; }, 20);
    EXPECT_LT(d["console"].value("scroll", 1.0), 0.001) << "back at the newest: " << d["console"].dump();
}

}  // namespace
