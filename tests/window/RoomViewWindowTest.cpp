// The room view in the real window with real X input against the real
// service: the wheel zooms toward the pointer, "Show furniture" frames every
// product in the part of the view the panels leave free, the inspector leads
// with the product's own name, and a price list row brings its product up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "WindowSession.h"
#include "support/ServiceProcess.h"

namespace {

const Vector2 kFloorModules{140, 178};
const char* kTile = "Items/FLOOR_MODULE_70";

size_t Products(const Json& d) {
    return d.is_object() ? d["products"].size() : 0;
}

// Every product's screen box inside `free` ([left, top, right, bottom]).
void ExpectInside(const Json& d, const Json& free, const std::string& when) {
    ASSERT_TRUE(free.is_array() && free.size() == 4) << when << ": " << free.dump();
    for (const Json& p : d["products"]) {
        ASSERT_TRUE(p["rect"].is_array()) << when << ": " << p.dump();
        const Json& r = p["rect"];
        for (int side : {0, 1})
            EXPECT_GE(r[side].get<double>(), free[side].get<double>() - 1) << when << ": " << p.dump();
        for (int side : {2, 3})
            EXPECT_LE(r[side].get<double>(), free[side].get<double>() + 1) << when << ": " << p.dump();
    }
}

// Width and height of the products' boxes together.
std::pair<double, double> Spread(const Json& d) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const Json& p : d["products"]) {
        l = std::min(l, p["rect"][0].get<double>());
        t = std::min(t, p["rect"][1].get<double>());
        r = std::max(r, p["rect"][2].get<double>());
        b = std::max(b, p["rect"][3].get<double>());
    }
    return {r - l, b - t};
}

double Centimetres(const Json& gap) {
    return std::atof(gap.value("text", "").c_str());
}

// The labels of the dragged module's two gaps against the boxes in the dump: one
// runs to the other module, the other to the room's wall, whichever side each is on.
void ExpectGapsAgree(const Json& d, int dragged, int other) {
    const Json& dims = d["dragDimensions"];
    ASSERT_TRUE(dims["left"].is_object() && dims["right"].is_object()) << dims.dump();
    for (const char* side : {"left", "right"})
        EXPECT_NE(dims[side].value("text", "").find(" cm"), std::string::npos) << dims.dump();
    const Json& box = d["products"][dragged]["bounds"];
    const Json& near = d["products"][other]["bounds"];
    const double lo = box["min"][0].get<double>(), hi = box["max"][0].get<double>();
    const bool neighbourAbove = near["min"][0].get<double>() >= hi;
    const double toNeighbour =
        (neighbourAbove ? near["min"][0].get<double>() - hi : lo - near["max"][0].get<double>()) * 100;
    const double toWall =
        (neighbourAbove ? lo - d["room"]["min"][0].get<double>() : d["room"]["max"][0].get<double>() - hi) * 100;
    const double a = Centimetres(dims["left"]), b = Centimetres(dims["right"]);
    const bool straight = std::fabs(a - toNeighbour) <= 1.5 && std::fabs(b - toWall) <= 1.5;
    const bool mirrored = std::fabs(b - toNeighbour) <= 1.5 && std::fabs(a - toWall) <= 1.5;
    EXPECT_TRUE(straight || mirrored) << dims.dump() << "\nto the neighbour " << toNeighbour << " cm, to the wall "
                                      << toWall << " cm";
}

class RoomViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        WindowSession::Options options;
        options.country = 2;
        session.UseService(service.baseAddress());
        ASSERT_TRUE(session.Start(error, options)) << error;
    }

    // The dump once the camera has come to rest: two dumps in a row agree on it.
    Json CameraAtRest() {
        Json last;
        return session.DumpWhenSettled([&](const Json& j) {
            const bool same = !last.is_null() && j["camera"] == last["camera"];
            last = j;
            return same;
        });
    }
    Json Press(const std::string& suffix, const std::function<bool(const Json&)>& done) {
        Json d = session.DumpWhenSettled([&](const Json& j) { return !ButtonAt(j, suffix).is_null(); });
        if (ButtonAt(d, suffix).is_null()) {
            ADD_FAILURE() << "no " << suffix << " in " << d["buttons"].dump();
            return d;
        }
        return session.ClickThen(Point(ButtonAt(d, suffix)), done);
    }
    // A floor module out of the menu onto `at`; the dump once it stands there.
    Json AddModule(Vector2 at) {
        Json d = session.DumpWhenSettled([](const Json& j) { return !ButtonAt(j, kTile).is_null(); });
        const size_t before = Products(d);
        if (!session.Drag(Point(ButtonAt(d, kTile)), at)) return Json();
        return session.DumpWhenSettled([&](const Json& j) { return Products(j) > before; });
    }

    ServiceProcess service;
    WindowSession session;
};

TEST_F(RoomViewWindowTest, ZoomShowFurnitureInspectorNamesAndPriceListRows) {
    Json d = Press("DealerSplash/Card/Start", [](const Json& j) { return j.value("step", "") == "room"; });
    ASSERT_EQ(d.value("step", ""), "room") << session.Log();
    d = session.ClickThen(kFloorModules, [](const Json& j) { return !ButtonAt(j, kTile).is_null(); });
    d = AddModule({560, 330});
    const size_t one = Products(d);
    ASSERT_GT(one, 0u) << session.Log();
    d = AddModule({1180, 330});
    ASSERT_EQ(Products(d), 2 * one) << session.Log();

    // Held mid-drag: the free distance on each side of the module, to its
    // neighbour or the room's end, in whole centimetres, as the room's geometry has it.
    // The module on the right of the screen is dragged towards the other.
    std::vector<int> modules;
    for (const Json& p : d["products"])
        if (p.value("key", "") == "FLOOR_MODULE_70" && p["carrier"].is_null() && p.contains("grip"))
            modules.push_back(p["index"].get<int>());
    ASSERT_EQ(modules.size(), 2u) << d["products"].dump();
    const bool firstRight = d["products"][modules[0]]["screen"][0] > d["products"][modules[1]]["screen"][0];
    const int dragged = modules[firstRight ? 0 : 1], other = modules[firstRight ? 1 : 0];
    ASSERT_TRUE(dragged >= 0 && other >= 0) << d["products"].dump();
    const Vector2 grip = Point(d["products"][dragged]["grip"]);
    ASSERT_TRUE(session.DragAndHold(grip, grip + Vector2{-150, 0}));
    d = session.DumpUntil([](const Json& j) { return j["dragDimensions"]["left"].is_object(); });
    ExpectGapsAgree(d, dragged, other);
    ASSERT_TRUE(session.Xdo({"mousemove_relative", "--", "-40", "0"}));
    const std::string before = d["dragDimensions"]["left"].value("text", "");
    d = session.DumpUntil([&](const Json& j) { return j["dragDimensions"]["left"].value("text", "") != before; });
    ExpectGapsAgree(d, dragged, other);
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("room-view-drag-dimensions", rgba, w, h));
    ASSERT_TRUE(session.Xdo({"mouseup", "1"}));
    d = session.DumpWhenSettled([](const Json& j) { return j["dragDimensions"]["left"].is_null(); });
    EXPECT_TRUE(d["dragDimensions"]["right"].is_null()) << d["dragDimensions"].dump();

    // Three wheel steps in near the lower right corner of the room view.
    const Vector2 corner{1236, 600};
    ASSERT_TRUE(session.Xdo({"mousemove", std::to_string(int(corner.x)), std::to_string(int(corner.y))}));
    d = CameraAtRest();
    ASSERT_TRUE(d["pointer"]["room"].is_array()) << d["pointer"].dump();
    const Json seen = d["pointer"]["room"];
    const double zoom = d["camera"]["pitchYawZoom"][2].get<double>();
    ASSERT_TRUE(session.Xdo({"click", "--repeat", "3", "--delay", "60", "4"}));
    d = session.DumpUntil([&](const Json& j) { return j["camera"]["pitchYawZoom"][2].get<double>() < zoom * 0.9; });
    d = CameraAtRest();
    EXPECT_LT(d["camera"]["pitchYawZoom"][2].get<double>(), zoom * 0.9) << d["camera"].dump();
    // The same spot still under the pointer: its drift as pixels at its distance
    // (an upper bound, the surface being seen at a slant).
    const Json now = d["pointer"]["room"];
    ASSERT_TRUE(now.is_array()) << d["pointer"].dump();
    double drift = 0, depth = 0;
    for (int i = 0; i < 3; ++i) {
        drift += std::pow(now[i].get<double>() - seen[i].get<double>(), 2);
        depth += std::pow(now[i].get<double>() - d["camera"]["position"][i].get<double>(), 2);
    }
    const double pixelsPerMetre = 720 / (2 * std::sqrt(depth) * std::tan(26 * M_PI / 180));
    EXPECT_LT(std::sqrt(drift) * pixelsPerMetre, 4) << seen.dump() << " became " << now.dump();

    // Shown whole, clear of the menu and the bar, and filling the free part.
    d = Press("RoomButtons/ShowFurnitureButton", [](const Json&) { return true; });
    d = CameraAtRest();
    ExpectInside(d, d["freeView"], "the menu shows");
    const Json& free = d["freeView"];
    EXPECT_GE(free[0].get<double>(), 280) << free.dump();
    auto [wide, high] = Spread(d);
    EXPECT_TRUE(wide > 0.8 * (free[2].get<double>() - free[0].get<double>()) ||
                high > 0.8 * (free[3].get<double>() - free[1].get<double>()))
        << wide << " x " << high << " in " << free.dump();
    EXPECT_TRUE(session.Screenshot("room-view-furniture", rgba, w, h));

    // With the inspector open beside them the products move out from under it.
    int module = -1;
    for (const Json& p : d["products"])
        if (p.contains("grip")) module = p["index"].get<int>();
    ASSERT_GE(module, 0) << d["products"].dump();
    d = session.ClickThen(Point(d["products"][module]["grip"]),
                          [](const Json& j) { return j["inspector"].value("open", false); });
    ASSERT_TRUE(d["inspector"].value("open", false)) << d["inspector"].dump();
    d = Press("RoomButtons/ShowFurnitureButton", [](const Json&) { return true; });
    d = CameraAtRest();
    ExpectInside(d, d["freeView"], "the inspector shows");
    const Json& card = d["inspector"]["card"];
    for (const Json& p : d["products"]) {
        const Json& r = p["rect"];
        const bool apart = r[2].get<double>() <= card[0].get<double>() || r[0].get<double>() >= card[2].get<double>();
        EXPECT_TRUE(apart) << p.dump() << " under the inspector " << card.dump();
    }
    EXPECT_TRUE(session.Screenshot("room-view-furniture-inspector", rgba, w, h));

    // A carried plinth in the inspector: its own name first and larger, its carrier after.
    int plinth = -1;
    for (const Json& p : d["products"])
        if (!p["carrier"].is_null() && p.contains("grip")) plinth = p["index"].get<int>();
    ASSERT_GE(plinth, 0) << d["products"].dump();
    d = session.ClickThen(Point(d["products"][plinth]["grip"]), [&](const Json& j) {
        return j["inspector"].value("open", false) && j["inspector"]["product"] == plinth;
    });
    ASSERT_EQ(d["inspector"]["product"], plinth) << d["inspector"].dump();
    const Json names = d["inspector"]["names"];
    ASSERT_EQ(names.size(), 2u) << names.dump();
    EXPECT_GT(names[0]["size"].get<int>(), names[1]["size"].get<int>()) << names.dump();
    EXPECT_NE(names[0]["text"], names[1]["text"]) << names.dump();
    EXPECT_TRUE(session.Screenshot("room-view-inspector-names", rgba, w, h));

    // A row of the price list brings its product up in the inspector.
    d = Press("RoomButtons/PriceListButton", [](const Json& j) { return !ButtonAt(j, "Card/Close").is_null(); });
    ASSERT_FALSE(d["bill"].empty()) << d.dump();
    std::string item;
    for (const Json& line : d["bill"])
        if (!ButtonAt(d, "Grid/" + line.value("item", "")).is_null()) item = line.value("item", "");
    ASSERT_FALSE(item.empty()) << d["buttons"].dump();
    const std::string row = "Grid/" + item;
    EXPECT_TRUE(session.Screenshot("room-view-price-list", rgba, w, h));
    d = Press(row, [](const Json& j) {
        return j["window"].is_object() && j["window"].value("name", "") == "Inspector" && !j["moving"].get<bool>();
    });
    ASSERT_EQ(d["window"].value("name", ""), "Inspector") << d["window"].dump();
    ASSERT_TRUE(d["inspector"]["product"].is_number()) << d["inspector"].dump();
    EXPECT_EQ(d["selection"], d["inspector"]["product"]);
    EXPECT_EQ(d["products"][d["inspector"]["product"].get<int>()].value("item", ""), item);
}

}  // namespace
