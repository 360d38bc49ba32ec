// The desktop window as a person uses it: real X input into the real skarvo
// window under Xvfb, the room read back from the app's own dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"

namespace {

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
    }
    void Open(int width, int height) {
        std::string error;
        ASSERT_TRUE(session.Start(error, width, height)) << error;
        room = session.Dump();
        ASSERT_FALSE(room.is_null());
    }
    // The index of the first product that `pick` accepts, -1 when none.
    static int Find(const Json& dump, const std::function<bool(const Json&)>& pick) {
        for (const Json& p : dump["products"])
            if (pick(p)) return p["index"].get<int>();
        return -1;
    }
    static const Json& At(const Json& dump, int index) { return dump["products"][index]; }
    static float WallX(const Json& p) { return p["surfacePosition"][0].get<float>(); }
    // Screen x of a product (pixels from the left).
    static float ScreenX(const Json& p) { return p["screen"][0].get<float>(); }

    WindowSession session;
    Json room;
};

bool OnBackWall(const Json& p, const char* key) {
    return p["key"] == key && p.value("surface", "") == "BackWall" && p["carrier"].is_null();
}

// A tall cabinet on the back wall, the one furthest to the right on screen.
int RightmostTallCabinet(const Json& dump) {
    int best = -1;
    float bestX = -1;
    for (const Json& p : dump["products"])
        if (OnBackWall(p, "FLOOR_MODULE_35_TALL") && p["screen"][0].get<float>() > bestX) {
            bestX = p["screen"][0].get<float>();
            best = p["index"].get<int>();
        }
    return best;
}

TEST_F(WindowTest, LeftDragMovesACabinetAlongTheWallWithThePointer) {
    Open(1280, 720);
    int cabinet = RightmostTallCabinet(room);
    ASSERT_GE(cabinet, 0);
    const Json before = At(room, cabinet);
    Vector2 grip = Point(before["grip"]);
    ASSERT_GE(grip.x, 0);
    ASSERT_TRUE(session.Drag(grip, grip + Vector2(200, 0)));
    Pause(500);
    Json after = session.Dump();
    ASSERT_FALSE(after.is_null());
    const Json& moved = At(after, cabinet);
    EXPECT_EQ(moved["surface"], "BackWall");
    // The cabinet stays under the pointer: its picture moved the pointer's 200 px.
    // (The picture's middle is nearer than the wall the pointer slides on: a little more.)
    EXPECT_NEAR(ScreenX(moved) - ScreenX(before), 200, 20);
    EXPECT_NEAR(moved["surfacePosition"][1].get<float>(), before["surfacePosition"][1].get<float>(), 1e-3);
    EXPECT_GT(std::fabs(WallX(moved) - WallX(before)), 0.8f);
}

TEST_F(WindowTest, CabinetDroppedOntoItsNeighbourIsPushedBack) {
    Open(1280, 720);
    int right = RightmostTallCabinet(room);
    ASSERT_GE(right, 0);
    // Its neighbour on the left, 35 cm wide too.
    int left = Find(
        room, [&](const Json& p) { return OnBackWall(p, "FLOOR_MODULE_35_TALL") && p["index"].get<int>() != right; });
    ASSERT_GE(left, 0);
    const float width = 0.35f;
    const Json a = At(room, left), b = At(room, right);
    ASSERT_NEAR(std::fabs(WallX(a) - WallX(b)), width, 0.02f);
    Vector2 grip = Point(a["grip"]);
    // Onto the middle of the neighbour.
    Vector2 onto = grip + Vector2(ScreenX(b) - ScreenX(a), 0);
    ASSERT_TRUE(session.DragAndHold(grip, onto));
    Pause(300);
    // Held over the neighbour it follows the pointer; the drop decides where it stays.
    Json held = session.Dump();
    ASSERT_FALSE(held.is_null());
    EXPECT_GT(std::fabs(WallX(At(held, left)) - WallX(a)), width / 2) << "the held cabinet stayed behind";
    ASSERT_TRUE(session.Xdo({"mouseup", "1"}));
    Pause(500);
    Json after = session.Dump();
    ASSERT_FALSE(after.is_null());
    float gap = std::fabs(WallX(At(after, left)) - WallX(At(after, right)));
    EXPECT_GE(gap, width - 0.01f) << "the two cabinets overlap";
    // Pushed out beside it, or back where it came from; not thrown somewhere else.
    EXPECT_LE(gap, width + 0.05f);
    EXPECT_EQ(At(after, left)["surface"], "BackWall");
}

TEST_F(WindowTest, ShelfDraggedIntoAnotherCabinetHangsThere) {
    Open(1280, 720);
    // A shelf in the open wall module (the one with no door) ...
    int shelf = Find(room, [&](const Json& p) {
        if (p["key"] != "SHELF_70" || !p["carrier"].is_number()) return false;
        const Json& carrier = At(room, p["carrier"].get<int>());
        if (carrier["key"] != "WALL_MODULE_70") return false;
        return Find(room,
                    [&](const Json& q) { return q["key"] == "FLAP_DOOR_70" && q["carrier"] == carrier["index"]; }) < 0;
    });
    ASSERT_GE(shelf, 0);
    // ... into the open floor module on legs.
    int target = Find(room, [&](const Json& p) {
        return OnBackWall(p, "FLOOR_MODULE_70") &&
               Find(room, [&](const Json& q) { return q["key"] == "LEG" && q["carrier"] == p["index"]; }) >= 0;
    });
    ASSERT_GE(target, 0);
    Vector2 from = Point(At(room, shelf)["grip"]);
    Vector2 to = Point(At(room, target)["screen"]) + Vector2(0, 12);
    ASSERT_TRUE(session.Drag(from, to, 1, 16));
    Pause(500);
    Json after = session.Dump();
    ASSERT_FALSE(after.is_null());
    EXPECT_EQ(At(after, shelf)["carrier"], target);
    EXPECT_NE(At(after, shelf)["point"], nullptr);
}

// At the software renderer's frame rate a shortcut often begins and ends
// between two frames; every one of them must count.
TEST_F(WindowTest, UndoAndRedoAnswerEveryHumanSpeedShortcut) {
    Open(1280, 720);
    int cabinet = RightmostTallCabinet(room);
    ASSERT_GE(cabinet, 0);
    Vector2 grip = Point(At(room, cabinet)["grip"]);
    ASSERT_TRUE(session.Drag(grip, grip + Vector2(120, 0)));
    Pause(400);
    Json moved = session.Dump();
    ASSERT_FALSE(moved.is_null());
    const float start = WallX(At(room, cabinet)), end = WallX(At(moved, cabinet));
    ASSERT_GT(std::fabs(end - start), 0.3f);
    // Keyboard focus follows the pointer on a bare X server.
    ASSERT_TRUE(session.Xdo({"mousemove", "480", "500"}));
    int undone = 0, redone = 0;
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(session.Chord({"ctrl"}, "z"));
        Pause(150);
        Json d = session.Dump();
        ASSERT_FALSE(d.is_null());
        if (std::fabs(WallX(At(d, cabinet)) - start) < 1e-3f) ++undone;
        ASSERT_TRUE(session.Chord({"ctrl", "shift"}, "z"));
        Pause(150);
        d = session.Dump();
        ASSERT_FALSE(d.is_null());
        if (std::fabs(WallX(At(d, cabinet)) - end) < 1e-3f) ++redone;
    }
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(redone, 25);
}

TEST_F(WindowTest, OrbitAndZoomToEveryLimitKeepTheCameraInTheRoom) {
    Open(1280, 720);
    ASSERT_TRUE(room.contains("room"));
    const Json box = room["room"];
    auto inside = [&](const Json& d, const char* step) {
        SCOPED_TRACE(step);
        const Json& p = d["camera"]["position"];
        for (int axis = 0; axis < 3; ++axis) {
            float v = p[axis].get<float>();
            EXPECT_GT(v, box["min"][axis].get<float>() + 0.02f) << "axis " << axis;
            EXPECT_LT(v, box["max"][axis].get<float>() - 0.02f) << "axis " << axis;
        }
    };
    ASSERT_TRUE(session.Xdo({"mousemove", "480", "270"}));
    // Wheel down zooms out, as far as it goes.
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "40", "--delay", "30", "5"}));
    Pause(600);
    inside(session.Dump(), "zoomed out");
    // Right-button drags across the window orbit; each one repeated to reach the limit.
    struct Orbit {
        const char* name;
        Vector2 from, to;
        int times;
    };
    const Orbit orbits[] = {
        {"orbited left", {900, 270}, {60, 270}, 2},
        {"orbited right", {60, 270}, {900, 270}, 3},
        {"tilted down", {480, 40}, {480, 520}, 2},
        {"tilted up", {480, 520}, {480, 40}, 3},
    };
    for (const Orbit& o : orbits) {
        for (int i = 0; i < o.times; ++i)
            ASSERT_TRUE(session.Drag(o.from, o.to, 3, 16, 30));
        ASSERT_TRUE(session.Xdo({"click", "--repeat", "20", "--delay", "30", "5"}));
        Pause(800);
        inside(session.Dump(), o.name);
    }
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "60", "--delay", "30", "4"}));
    Pause(800);
    inside(session.Dump(), "zoomed in");
}

}  // namespace

namespace {

// Mean absolute difference of two RGBA pictures (rows top first) over a box around `at`.
double Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int height,
                  Vector2 at, int half) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, static_cast<int>(at.y) - half); y < std::min(height, static_cast<int>(at.y) + half); ++y)
        for (int x = std::max(0, static_cast<int>(at.x) - half); x < std::min(width, static_cast<int>(at.x) + half);
             ++x) {
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
            ++n;
        }
    return n ? sum / (3.0 * n) : 0;
}

TEST_F(WindowTest, AClickedProductIsHighlightedUntilEscape) {
    Open(1280, 720);
    int cabinet = RightmostTallCabinet(room);
    ASSERT_GE(cabinet, 0);
    Vector2 grip = Point(At(room, cabinet)["grip"]);
    // The pointer rests away from the room's products, so no hover tint is in the pictures.
    ASSERT_TRUE(session.Xdo({"mousemove", "480", "520"}));
    Pause(1500);
    ASSERT_FALSE(session.Dump().is_null());  // drawn and settled
    std::vector<unsigned char> before, selected, cleared;
    int w = 0, h = 0;
    ASSERT_TRUE(session.Screenshot("highlight-before", before, w, h));
    ASSERT_TRUE(session.Click(grip));
    ASSERT_TRUE(session.Xdo({"mousemove", "480", "520"}));
    Pause(1500);
    Json d = session.Dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["selection"], cabinet);
    ASSERT_TRUE(session.Screenshot("highlight-selected", selected, w, h));
    ASSERT_TRUE(session.Chord({}, "Escape"));
    Pause(1500);
    d = session.Dump();
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(d["selection"].is_null());
    ASSERT_TRUE(session.Screenshot("highlight-cleared", cleared, w, h));

    Vector2 middle = Point(At(room, cabinet)["screen"]);
    EXPECT_GT(Difference(before, selected, w, h, middle, 12), 12.0) << "the selected cabinet looks the same";
    EXPECT_LT(Difference(before, cleared, w, h, middle, 12), 3.0) << "the highlight stays after Escape";
    // Far from it nothing changed.
    EXPECT_LT(Difference(before, selected, w, h, {100, 480}, 20), 3.0);
}

}  // namespace
