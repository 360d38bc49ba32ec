// The room tools in the real window: the start-up flow against the real
// service, then the measure toggle and a duplicator arrow clicked with real X
// input, the outcome read back from the app's room dump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the left menu is in a 1280x720 window at 96 dpi (pixels from the
// top-left): the splash's Start button, the floor modules' heading and the
// third tile below it once open, and a free spot on the floor.
const Vector2 kSplashStart{808, 558};
const Vector2 kFloorModules{140, 178};
const Vector2 kThirdTile{72, 438};
const Vector2 kDrop{700, 300};

class RoomToolsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        session.UseService(service.baseAddress());
        ASSERT_TRUE(session.Start(error)) << error;
    }

    static Vector2 ToolButton(const Json& d, const char* name) { return Point(d["tools"]["buttons"][name]); }
    static bool Shows(const Json& d, const char* name) { return d["tools"]["buttons"].contains(name); }
    static double Centimetres(const Json& d, const char* line) {
        return std::atof(d["tools"]["measurer"]["labels"].value(line, "0").c_str());
    }

    ServiceProcess service;
    WindowSession session;
};

TEST_F(RoomToolsWindowTest, MeasureToggleAndDuplicatorArrowWithRealInput) {
    Json d = session.DumpUntil([](const Json& j) { return j.value("step", "") == "splash"; }, 120);
    ASSERT_EQ(d.value("step", ""), "splash") << d.dump();
    d = session.ClickUntil(kSplashStart, [](const Json& j) { return j.value("step", "") == "room"; });
    ASSERT_EQ(d.value("step", ""), "room");
    ASSERT_TRUE(Shows(d, "MeasureButton")) << d["tools"].dump();
    EXPECT_FALSE(Shows(d, "DuplicateRight"));

    // A floor module out of the left menu, then selected.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(session.Click(kFloorModules));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int module = -1;
    for (int attempt = 0; attempt < 3 && module < 0; ++attempt) {
        ASSERT_TRUE(session.Drag(kThirdTile, kDrop));
        d = session.DumpUntil([](const Json& j) { return !j["products"].empty(); }, 15);
        // A slow machine may still be sliding the tiles in: any floor module will do.
        for (const Json& p : d["products"])
            if (p.value("key", "").rfind("FLOOR_MODULE", 0) == 0 && p["carrier"].is_null())
                module = p["index"].get<int>();
        if (d["products"].empty()) {
            ASSERT_TRUE(session.Click(kFloorModules));  // the menu had not opened yet
        }
    }
    ASSERT_GE(module, 0) << d.dump();
    const size_t one = d["products"].size();
    d = session.ClickUntil(Point(d["products"][module]["grip"]),
                           [](const Json& j) { return j["tools"]["buttons"].contains("DuplicateRight"); });
    ASSERT_TRUE(Shows(d, "DuplicateRight")) << d["tools"].dump();

    // The measure toggle labels the one module...
    d = session.ClickUntil(ToolButton(d, "MeasureButton"),
                           [](const Json& j) { return j["tools"]["measurer"].value("on", false); });
    ASSERT_TRUE(d["tools"]["measurer"].value("on", false)) << d["tools"].dump();
    const double width = Centimetres(d, "top");
    EXPECT_GT(width, 30) << d["tools"].dump();
    EXPECT_GT(Centimetres(d, "left"), 40);

    // ... and the arrow's copy stands beside it: twice the products, twice the width.
    d = session.ClickUntil(ToolButton(d, "DuplicateRight"),
                           [one](const Json& j) { return j["products"].size() == 2 * one; });
    ASSERT_EQ(d["products"].size(), 2 * one);
    EXPECT_NE(d["selection"], module);
    EXPECT_NEAR(Centimetres(d, "top"), 2 * width, 0.5) << d["tools"].dump();
    for (const Json& line : d["bill"])
        EXPECT_EQ(line["count"].get<int>() % 2, 0) << line.dump();
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("window-room-tools", rgba, w, h));
}

}  // namespace
