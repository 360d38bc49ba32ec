// The room tools in the real window: the start-up flow against the real
// service, then the measure toggle and a duplicator arrow clicked with real X
// input, the outcome read back from the app's room dump.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
// top-left): the splash's Start button, the floor modules' heading, and a free
// spot on the floor. The tiles are found in the room dump.
const Vector2 kSplashStart{808, 558};
const Vector2 kFloorModules{140, 178};
const Vector2 kDrop{700, 300};
const char* kTile = "Items/FLOOR_MODULE_70";

class RoomToolsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        session.UseService(service.baseAddress());
        ASSERT_TRUE(session.Start(error, AppOptions())) << error;
    }
    virtual WindowSession::Options AppOptions() const { return {}; }

    static Vector2 ToolButton(const Json& d, const char* name) { return Point(d["tools"]["buttons"][name]); }
    static bool InRoom(const Json& d) { return d.value("step", "") == "room"; }

    // From the splash into the room, then the floor modules' tiles open and still.
    Json EnterRoomAndOpenFloorModules(int splashSeconds) {
        Json d = session.DumpUntil([](const Json& j) { return j.value("step", "") == "splash"; }, splashSeconds);
        if (d.value("step", "") != "splash") return d;
        d = session.ClickThen(kSplashStart, InRoom);
        if (!InRoom(d)) return d;
        return session.ClickThen(kFloorModules, [](const Json& j) { return !ButtonAt(j, kTile).is_null(); });
    }
    static bool Shows(const Json& d, const char* name) { return d["tools"]["buttons"].contains(name); }
    static double Centimetres(const Json& d, const char* line) {
        return std::atof(d["tools"]["measurer"]["labels"].value(line, "0").c_str());
    }

    ServiceProcess service;
    WindowSession session;
};

TEST_F(RoomToolsWindowTest, MeasureToggleAndDuplicatorArrowWithRealInput) {
    Json d = EnterRoomAndOpenFloorModules(120);
    ASSERT_FALSE(ButtonAt(d, kTile).is_null()) << d.dump();
    ASSERT_TRUE(Shows(d, "MeasureButton")) << d["tools"].dump();
    EXPECT_FALSE(Shows(d, "DuplicateRight"));

    // A floor module out of the left menu, then selected.
    ASSERT_TRUE(session.Drag(Point(ButtonAt(d, kTile)), kDrop));
    d = session.DumpWhenSettled([](const Json& j) { return !j["products"].empty(); });
    int module = -1;
    for (const Json& p : d["products"])
        if (p.value("key", "") == "FLOOR_MODULE_70" && p["carrier"].is_null()) module = p["index"].get<int>();
    ASSERT_GE(module, 0) << d.dump();
    const size_t one = d["products"].size();
    d = session.ClickThen(Point(d["products"][module]["grip"]),
                          [](const Json& j) { return j["tools"]["buttons"].contains("DuplicateRight"); });
    ASSERT_TRUE(Shows(d, "DuplicateRight")) << d["tools"].dump();

    // The measure toggle labels the one module...
    d = session.ClickThen(ToolButton(d, "MeasureButton"),
                          [](const Json& j) { return j["tools"]["measurer"].value("on", false); });
    ASSERT_TRUE(d["tools"]["measurer"].value("on", false)) << d["tools"].dump();
    const double width = Centimetres(d, "top");
    EXPECT_GT(width, 30) << d["tools"].dump();
    EXPECT_GT(Centimetres(d, "left"), 40);

    // ... and the arrow's copy stands beside it: twice the products, twice the width.
    d = session.ClickThen(ToolButton(d, "DuplicateRight"),
                          [one](const Json& j) { return j["products"].size() == 2 * one; });
    ASSERT_EQ(d["products"].size(), 2 * one);
    EXPECT_NE(d["selection"], module);
    // Each label rounds to whole centimetres.
    EXPECT_NEAR(Centimetres(d, "top"), 2 * width, 1.0) << d["tools"].dump();
    for (const Json& line : d["bill"])
        EXPECT_EQ(line["count"].get<int>() % 2, 0) << line.dump();
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("window-room-tools", rgba, w, h));
}

// Full quality on the software renderer, its slowest frames. Drags out of the
// menu are not lost, neither one at a human pace nor one whose press, moves
// and release all come within one frame (one burst of X events).
class SlowFrameWindowTest : public RoomToolsWindowTest {
protected:
    WindowSession::Options AppOptions() const override { return {{"--quality", "high"}, {}}; }
};

TEST_F(SlowFrameWindowTest, DragsOutOfTheMenuBringTheModuleWhereTheyEnd) {
    Json d = EnterRoomAndOpenFloorModules(180);
    ASSERT_FALSE(ButtonAt(d, kTile).is_null()) << d.dump();
    const Vector2 tile = Point(ButtonAt(d, kTile));

    struct Case {
        const char* name;
        Vector2 to;
        bool quick;
    };
    const Case cases[] = {{"human pace", kDrop, false}, {"within one frame", {1000, 300}, true}};
    size_t products = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.quick) {
            std::vector<std::string> gesture = {"mousemove", std::to_string(int(tile.x)), std::to_string(int(tile.y)),
                                                "mousedown", "1"};
            for (int i = 1; i <= 8; ++i) {
                Vector2 p = Vector2::Lerp(tile, c.to, i / 8.0f);
                gesture.insert(gesture.end(), {"mousemove", std::to_string(int(p.x)), std::to_string(int(p.y))});
            }
            gesture.insert(gesture.end(), {"mouseup", "1"});
            ASSERT_TRUE(session.Xdo(gesture));
        } else {
            ASSERT_TRUE(session.Drag(tile, c.to));
        }
        d = session.DumpWhenSettled([products](const Json& j) { return j["products"].size() > products; });
        ASSERT_GT(d["products"].size(), products) << d.dump();
        // The module that came in (its plinth comes too) stands where the pointer let go.
        bool near = false;
        for (const Json& p : d["products"])
            if (p.value("key", "").rfind("FLOOR_MODULE", 0) == 0 && p["carrier"].is_null())
                near = near || std::abs(Point(p["screen"]).x - c.to.x) < 100;
        EXPECT_TRUE(near) << d["products"].dump();
        products = d["products"].size();
    }
}

}  // namespace
