#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

// Where the authored buttons sit in a 1280x720 window (window pixels from the
// top-left): the second country button, the splash's Start button and the
// room's price list button.
const Vector2 kSecondCountry{768, 217};
const Vector2 kSplashStart{808, 558};
const Vector2 kPriceList{1204, 30};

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
    // The dump once the app shows that step of the start-up flow and its interface is still.
    Json AtStep(const std::string& step, int seconds = 90) {
        return session.DumpWhenSettled([&step](const Json& d) { return d.value("step", "") == step; }, seconds);
    }
    static bool InStep(const Json& d, const std::string& step) { return d.is_object() && d.value("step", "") == step; }
    bool Screenshot(const std::string& name, std::vector<uint8_t>& rgba) {
        int w = 0, h = 0;
        return session.Screenshot("window-" + name, rgba, w, h) && w == 1280 && h == 720;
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
    Json d = AtStep("country-selector");
    ASSERT_TRUE(InStep(d, "country-selector")) << d.dump() << session.Log();
    // Where the price list button is in the room: over the selector it takes no press.
    d = session.ClickThen(kPriceList, [](const Json&) { return true; });
    ASSERT_TRUE(InStep(d, "country-selector")) << d.dump();
    // The country, then the confirmation in that country's language.
    d = session.ClickThen(kSecondCountry,
                          [](const Json& j) { return !ButtonAt(j, "Confirm/ConfirmButton").is_null(); });
    ASSERT_FALSE(ButtonAt(d, "Confirm/ConfirmButton").is_null()) << d.dump();
    d = session.ClickThen(
        Point(ButtonAt(d, "Confirm/ConfirmButton")), [](const Json& j) { return InStep(j, "splash"); }, 90);
    ASSERT_TRUE(InStep(d, "splash")) << d.dump() << session.Log();

    std::ifstream in(session.folder() + "/prefs.json");
    nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(stored.value("skarvo_countryID", 0), 2) << stored.dump();

    d = session.ClickThen(kSplashStart, [](const Json& j) { return InStep(j, "room"); });
    EXPECT_TRUE(InStep(d, "room")) << d.dump() << session.Log();
}

// Where the left menu and the room are in a 1280x720 window (window pixels from the top-left): the floor modules'
// heading, a free spot on the floor, and the inspector's card once open. The tiles are found in the room dump.
const Vector2 kFloorModules{140, 178};
const Vector2 kDrop{700, 300};
constexpr int kCard[] = {980, 500, 1250, 680};
const char* kTile = "Items/FLOOR_MODULE_70";

TEST_F(StartupWindowTest, TileDraggedIntoTheRoomAndClickedOpensTheInspector) {
    // Country 1 chosen before; the pictures are compared pixel by pixel: every frame at full
    // quality, none of the cheaper ones a slow renderer draws while things move.
    WindowSession::Options options;
    options.appArgs = {"--quality", "high"};
    StartApp(options);
    Json d = AtStep("splash");
    ASSERT_TRUE(InStep(d, "splash")) << d.dump() << session.Log();
    Json before = session.ClickThen(kSplashStart, [](const Json& j) { return InStep(j, "room"); });
    ASSERT_TRUE(InStep(before, "room")) << before.dump() << session.Log();
    EXPECT_TRUE(before["selection"].is_null()) << before.dump();
    std::vector<uint8_t> room, empty, placed, inspected, left;
    ASSERT_TRUE(Screenshot("room", room));
    // The category's tiles show below its heading.
    d = session.ClickThen(kFloorModules, [](const Json& j) { return !ButtonAt(j, kTile).is_null(); });
    ASSERT_FALSE(ButtonAt(d, kTile).is_null()) << d.dump();
    ASSERT_TRUE(Screenshot("menu-open", empty));
    EXPECT_GT(Difference(room, empty, 12, 364, 132, 512), 5.0);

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
    // The module stands in the room (it slides back against the wall).
    ASSERT_TRUE(session.Drag(Point(ButtonAt(d, kTile)), kDrop));
    d = session.DumpWhenSettled([&](const Json& j) { return modules(j) == modules(before) + 1; });
    ASSERT_EQ(modules(d), modules(before) + 1) << d.dump();
    ASSERT_TRUE(Screenshot("module-placed", placed));
    Vector2 grip{-1, -1};
    for (const auto& p : d["products"])
        if (p.value("key", "") == "FLOOR_MODULE_70") grip = Point(p["grip"]);
    ASSERT_GE(grip.x, 0) << d.dump();

    // A click on it selects it, and the inspector's white card fades in over the right of the room.
    auto inspect = [&] {
        Json shown = session.ClickThen(grip, [](const Json& j) { return j["selection"].is_number_integer(); });
        return shown["selection"].is_number_integer() && Screenshot("inspector-open", inspected) &&
               Brightness(inspected, kCard[0], kCard[1], kCard[2], kCard[3]) > 245.0;
    };
    EXPECT_TRUE(inspect());
    EXPECT_GT(Difference(placed, inspected, kCard[0], kCard[1], kCard[2], kCard[3]), 10.0);

    // One more 70 cm module, on the floor against the wall behind the drop, selected, and on the bill.
    Json after = session.Dump();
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
    Json closed = session.DumpWhenSettled([](const Json& j) { return j["selection"].is_null(); });
    EXPECT_TRUE(closed["selection"].is_null()) << closed.dump();
    ASSERT_TRUE(Screenshot("inspector-closed", left));
    EXPECT_LT(Difference(placed, left, kCard[0], kCard[1], kCard[2], kCard[3]), 3.0);
    EXPECT_EQ(modules(closed), modules(after));

    // Ctrl+Delete from the keyboard removes the inspected module, and Ctrl+Z brings it back.
    ASSERT_TRUE(inspect());
    ASSERT_TRUE(session.Xdo({"key", "ctrl+Delete"}));
    Json removed = session.DumpWhenSettled([&](const Json& j) { return modules(j) == modules(before); });
    EXPECT_EQ(modules(removed), modules(before)) << removed.dump();
    EXPECT_TRUE(removed["selection"].is_null()) << removed.dump();
    ASSERT_TRUE(session.Xdo({"key", "ctrl+z"}));
    Json back = session.DumpWhenSettled([&](const Json& j) { return modules(j) == modules(after); });
    EXPECT_EQ(modules(back), modules(after)) << back.dump();
}

}  // namespace
