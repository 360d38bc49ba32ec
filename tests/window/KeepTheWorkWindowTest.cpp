// Nothing the customer made is lost by one click, in the real window with
// real X input against the real service: the 3D mode and back, a stored room
// from the gallery over a furnished one, and a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WindowSession.h"
#include "platform/render/ImageCodec.h"
#include "support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const Vector2 kFloorModules{140, 178};  // the left menu's category
const Vector2 kDrop{700, 300};          // the floor in front of the back wall

std::string PopupOf(const Json& d) {
    return d.is_object() && d["ar"]["popup"].is_string() ? d["ar"]["popup"].get<std::string>() : std::string();
}
size_t Products(const Json& d) {
    return d.is_object() ? d["products"].size() : 0;
}
// The button whose path ends in `part`, else the first whose path holds it; null when none shows.
Json Button(const Json& d, const std::string& part) {
    Json at = ButtonAt(d, part);
    if (!at.is_null() || !d.is_object() || !d["buttons"].is_object()) return at;
    for (const auto& [path, where] : d["buttons"].items())
        if (path.find(part) != std::string::npos) return where;
    return Json();
}

class KeepTheWorkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << "window tests need Xvfb, xdotool and ImageMagick; missing: " << missing;
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        folder = ServiceProcess::MakeTempFolder();
    }
    void TearDown() override {
        session.Stop();
        service.Stop();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The app through its splash into the room of the first series, in English (the United Kingdom).
    void StartInRoom(WindowSession::Options options) {
        options.country = 2;
        session.UseService(service.baseAddress());
        std::string error;
        ASSERT_TRUE(session.Start(error, options)) << error;
        Json d = session.DumpWhenSettled([](const Json& j) { return !Button(j, "DealerSplash/Card/Start").is_null(); });
        ASSERT_FALSE(Button(d, "DealerSplash/Card/Start").is_null()) << d.dump();
        d = session.ClickThen(Point(Button(d, "DealerSplash/Card/Start")),
                              [](const Json& j) { return j.value("step", "") == "room"; });
        ASSERT_EQ(d.value("step", ""), "room") << session.Log();
    }
    // A floor module dragged out of the left menu onto the floor; the dump once it stands there.
    Json Furnish() {
        Json d = session.ClickThen(kFloorModules,
                                   [](const Json& j) { return !Button(j, "Items/FLOOR_MODULE_70").is_null(); });
        if (Button(d, "Items/FLOOR_MODULE_70").is_null()) return d;
        const size_t before = Products(d);
        if (!session.Drag(Point(Button(d, "Items/FLOOR_MODULE_70")), kDrop)) return Json();
        return session.DumpWhenSettled([before](const Json& j) { return Products(j) > before; });
    }
    // Clicks the button `part` names (see Button) once it shows and all is still; the dump once `done` holds.
    Json Press(const std::string& part, const std::function<bool(const Json&)>& done) {
        Json d = session.DumpWhenSettled([&](const Json& j) { return !Button(j, part).is_null(); });
        if (Button(d, part).is_null()) {
            ADD_FAILURE() << "no " << part << " in " << d["buttons"].dump();
            return d;
        }
        if (!session.Click(Point(Button(d, part)))) return Json();
        return session.DumpWhenSettled(done);
    }

    ServiceProcess service;
    WindowSession session;
    std::string folder;
};

}  // namespace

// With a camera, the 3D mode shows the room on the marker printed for every
// series; Escape brings the same room back, with its bill and its undo history.
TEST_F(KeepTheWorkWindowTest, ThreeDModeAndBackKeepTheRoomTheBillAndUndo) {
    // A camera that sees an empty grey floor: enough to offer the 3D mode.
    fs::create_directories(folder + "/take");
    std::vector<uint8_t> grey(640 * 360 * 3, 128);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/take/%04d.png", i);
        ASSERT_TRUE(ImageCodec::WritePngFile(folder + name, 640, 360, 3, grey.data()));
    }
    WindowSession::Options options;
    options.appArgs = {"--ar-source", folder + "/take/%04d.png"};
    StartInRoom(options);
    // A camera given at start opens the AR view; its back button leads to the room.
    Json d = Press("ArBackButton", [](const Json& j) { return j["ar"]["on"] == false; });
    ASSERT_EQ(d["ar"]["on"], false) << d["ar"].dump();

    d = Furnish();
    ASSERT_GT(Products(d), 0u) << session.Log();
    const Json products = d["products"], bill = d["bill"];
    // The navigation bar comes with the first window that closes.
    d = Press("RoomButtons/PriceListButton",
              [](const Json& j) { return !Button(j, "PricelistWindow/Card/Close").is_null(); });
    d = Press("PricelistWindow/Card/Close", [](const Json& j) { return !Button(j, "3DModeButton").is_null(); });
    ASSERT_FALSE(Button(d, "3DModeButton").is_null()) << d["buttons"].dump();

    d = Press("3DModeButton", [](const Json& j) { return j["ar"]["on"] == true; });
    ASSERT_EQ(d["ar"]["on"], true) << d["ar"].dump();
    EXPECT_EQ(d["ar"]["counting"], Json::array({"Marker 3D mode"}));
    EXPECT_EQ(Products(d), products.size()) << "the 3D mode took the room away";
    EXPECT_FALSE(Button(d, "ArBackButton").is_null());
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("keep-3d-mode", rgba, w, h));

    ASSERT_TRUE(session.Xdo({"mousemove", "700", "500"}));  // keyboard focus follows the pointer
    ASSERT_TRUE(session.Chord({}, "Escape"));
    d = session.DumpWhenSettled([](const Json& j) { return j["ar"]["on"] == false; });
    ASSERT_EQ(d["ar"]["on"], false) << "Escape did not leave the 3D mode";
    EXPECT_EQ(d["products"].size(), products.size());
    EXPECT_EQ(d["bill"], bill);
    EXPECT_EQ(d["ar"]["counting"], Json::array({"Marker series 1 and 2"}));
    EXPECT_FALSE(Button(d, "LeftMenu/ReturnToSeries").is_null()) << "the left menu did not come back";
    EXPECT_TRUE(session.Screenshot("keep-back-from-3d-mode", rgba, w, h));

    // Undo still knows the module that came in.
    ASSERT_TRUE(session.Chord({"ctrl"}, "z"));
    d = session.DumpUntil([&](const Json& j) { return Products(j) < products.size(); });
    EXPECT_LT(Products(d), products.size()) << "Ctrl+Z did nothing";
}

// A stored room from the gallery asks before it replaces the customer's; the
// next start offers the kept room back with the same bill.
TEST_F(KeepTheWorkWindowTest, GalleryAsksAndARestartOffersTheRoomBack) {
    WindowSession::Options options;
    options.env = {"SKARVO_PREFS=" + folder + "/prefs.json"};  // kept across the two runs
    StartInRoom(options);
    Json d = Furnish();
    ASSERT_GT(Products(d), 0u) << session.Log();
    const Json products = d["products"], bill = d["bill"];

    d = Press("RoomButtons/GalleryButton", [](const Json& j) { return !Button(j, "Tiles/Table/").is_null(); });
    d = Press("Tiles/Table/", [](const Json& j) { return !PopupOf(j).empty(); });
    EXPECT_EQ(PopupOf(d), "Open this stored room?");
    EXPECT_EQ(Products(d), products.size());
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("keep-gallery-asks", rgba, w, h));
    d = Press("Popup/Card/Cancel", [](const Json& j) { return PopupOf(j).empty(); });
    EXPECT_EQ(Products(d), products.size()) << "Cancel replaced the room";

    // The room is kept on the disk beside the settings...
    const std::string kept = folder + "/autosave.json";
    for (auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until && !fs::exists(kept);)
        Pause(200);
    ASSERT_TRUE(fs::exists(kept)) << "no autosave in " << folder;
    session.Stop();

    // ... and offered on the next start.
    StartInRoom(options);
    d = session.DumpWhenSettled([](const Json& j) { return !PopupOf(j).empty(); });
    ASSERT_EQ(PopupOf(d), "Continue where you left off?") << d["ar"].dump();
    EXPECT_EQ(Products(d), 0u);
    EXPECT_TRUE(session.Screenshot("keep-continue", rgba, w, h));
    d = Press("Popup/Card/Ok", [&](const Json& j) { return Products(j) == products.size(); });
    ASSERT_EQ(Products(d), products.size()) << d["products"].dump();
    EXPECT_EQ(d["bill"], bill);
    for (size_t i = 0; i < products.size(); ++i)
        EXPECT_EQ(d["products"][i]["key"], products[i]["key"]);
}

namespace {

// Another program owning the X clipboard (as a browser or an editor does after
// a copy), on the session's display, until it goes. Empty owner when Python's
// Tk is not installed.
class ClipboardOwner {
public:
    ClipboardOwner(int display, const std::string& text, const std::string& folder) {
        const std::string ready = folder + "/clipboard-ready";
        const std::string command = "DISPLAY=:" + std::to_string(display) +
                                    " exec python3 -c 'import sys, tkinter as t; r = t.Tk(); r.withdraw(); "
                                    "r.clipboard_clear(); r.clipboard_append(sys.argv[1]); r.update(); "
                                    "open(sys.argv[2], \"w\").close(); "
                                    "r.tk.createfilehandler(sys.stdin, t.READABLE, lambda *a: r.destroy()); "
                                    "r.mainloop()' '" +
                                    text + "' '" + ready + "'";
        _pipe = popen(command.c_str(), "w");
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (_pipe && !fs::exists(ready) && Clock::now() < until)
            Pause(50);
        owning = fs::exists(ready);
    }
    ~ClipboardOwner() {
        if (_pipe) pclose(_pipe);  // its input closes: it lets the clipboard go
    }
    bool owning = false;

private:
    FILE* _pipe = nullptr;
};

// Where a click focuses the shown text field whose path ends in `suffix`; null when none shows.
Json FieldAt(const Json& d, const std::string& suffix) {
    if (!d.is_object() || !d["inputs"].is_object()) return Json();
    for (const auto& [path, where] : d["inputs"].items())
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return where;
    return Json();
}

bool TkAvailable() {
    return std::system("python3 -c 'import tkinter' >/dev/null 2>&1") == 0;
}

}  // namespace

// Ctrl+V in the mail window's field types what another program copied, line
// break and all left out; the window stays open until Send.
TEST_F(KeepTheWorkWindowTest, PasteFromTheClipboardIntoTheMailField) {
    if (!TkAvailable()) GTEST_SKIP() << "needs Python's tkinter to own the clipboard";
    StartInRoom({});
    Json d =
        Press("RoomButtons/PriceListButton", [](const Json& j) { return !Button(j, "ShopButtons/Email").is_null(); });
    const char* field = "EmailWindow/Card/Input";
    d = Press("ShopButtons/Email", [&](const Json& j) { return !FieldAt(j, field).is_null(); });
    ASSERT_FALSE(FieldAt(d, field).is_null()) << d["inputs"].dump();
    ASSERT_TRUE(session.Click(Point(FieldAt(d, field))));
    ASSERT_TRUE(session.Xdo({"type", "--delay", "60", "anna"}));
    ClipboardOwner owner(session.display(), ".berg@example.com\n", folder);
    ASSERT_TRUE(owner.owning);
    ASSERT_TRUE(session.Chord({"ctrl"}, "v"));
    auto shows = [](const Json& j) {
        for (const Json& t : j["window"]["texts"])
            if (t == "anna.berg@example.com") return true;
        return false;
    };
    d = session.DumpWhenSettled(shows);
    EXPECT_TRUE(shows(d)) << d["window"].dump();
    EXPECT_EQ(d["window"].value("name", ""), "EmailWindow");
}
