#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ServiceProcess.h"
#include "artracker/SyntheticMarkerScene.h"
#include "window/WindowSession.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Window pixels from the top-left of a 1280x720 window at 96 dpi: the
// splash's Start button, the AR toggle and the navigation bar's 3D-mode control.
const Vector2 kSplashStart{808, 558};
const Vector2 kArToggle{948, 30};
const Vector2 kThreeDMode{820, 30};

// The real window on a recorded marker: the app started with --ar-source on
// an image sequence of a printed marker, against the reference service, and
// driven with real X input.
class ArWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing = WindowSession::MissingTools();
        if (!missing.empty()) GTEST_SKIP() << missing << " not installed";
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        folder = fs::path(ServiceProcess::MakeTempFolder());
    }
    void TearDown() override {
        session.Stop();
        service.Stop();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A phone-camera take of the series marker lying on the floor: 1280x720 grey frames with blur and noise.
    // Marker 0 is the one of series 1 and 2, marker 1 the one of the 3D mode.
    std::string RecordMarker(int markerId = 0) {
        fs::create_directories(folder / "take");
        SyntheticMarkerScene scene;
        scene.markerId = markerId;
        scene.pose.position = {0.0f, 0.15f, 1.6f};
        scene.pose.rotation = Quaternion::Euler(-55, 0, 0) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
        return scene.WriteTake((folder / "take").string(), 8);
    }

    // The app in the room of the first series (through the splash), its stored country the United Kingdom.
    void StartInRoom(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.end(), {"--country", "2"});
        session.UseService(service.baseAddress());
        WindowSession::Options options;
        options.appArgs = args;
        options.env = env;
        std::string error;
        ASSERT_TRUE(session.Start(error, options)) << error;
        Json splash = session.DumpWhenSettled([](const Json& d) { return d.value("step", "") == "splash"; }, 120);
        ASSERT_EQ(splash.value("step", ""), "splash") << session.Log();
        Json room = session.ClickThen(kSplashStart, [](const Json& d) { return d.value("step", "") == "room"; });
        ASSERT_EQ(room.value("step", ""), "room") << room.dump() << session.Log();
    }

    // Dumps until `done` holds for the AR part (a minute at most); the last one read.
    Json WaitForAr(const std::function<bool(const Json&)>& done, int seconds = 60) {
        return session.DumpUntil([&](const Json& d) { return d.contains("ar") && done(d["ar"]); }, seconds);
    }
    // One click, then dumps until `done` holds for the AR part.
    Json ClickFor(Vector2 at, const std::function<bool(const Json&)>& done) {
        return session.ClickThen(at, [&](const Json& d) { return d.contains("ar") && done(d["ar"]); });
    }
    // Pixels of the view with colour, away from the bars: the video is grey, the furniture is not.
    int ColouredPixels(const std::string& shot) {
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        if (!session.Screenshot(shot, rgba, w, h)) return -1;
        int count = 0;
        for (int y = 72; y < h - 100; ++y)
            for (int x = 300; x < w; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
                if (hi - lo > 24) ++count;
            }
        return count;
    }
    static bool Has(const Json& list, const std::string& name) {
        for (const Json& n : list)
            if (n == name) return true;
        return false;
    }

    ServiceProcess service;
    WindowSession session;
    fs::path folder;
};

}  // namespace

TEST_F(ArWindowTest, RecordedMarkerShowsTheFurnitureAndThe3DModeKeepsIt) {
    std::string hall = std::string(SKARVO_SOURCE_DIR) + "/content/catalogue/scenes/hall.json";
    StartInRoom({"--ar-source", RecordMarker(), "--scene-file", hall});

    // It starts in the AR view on the recording, with the stored room's furniture.
    Json dump =
        WaitForAr([](const Json& ar) { return ar["on"] == true && Has(ar["tracked"], "Marker series 1 and 2"); });
    ASSERT_TRUE(dump.is_object()) << session.Log();
    ASSERT_EQ(dump["ar"]["on"], true) << dump["ar"].dump() << session.Log();
    ASSERT_TRUE(session.WaitForLog("Opened " + hall)) << session.Log();
    // Its lights bring the LED driver notice once the room shows: it is answered first.
    dump = session.DumpWhenSettled([](const Json& d) { return !ButtonAt(d, "Popup/Card/Ok").is_null(); });
    ASSERT_FALSE(ButtonAt(dump, "Popup/Card/Ok").is_null()) << dump.dump();
    dump = ClickFor(Point(ButtonAt(dump, "Popup/Card/Ok")), [](const Json& ar) { return ar["popup"].is_null(); });
    ASSERT_TRUE(dump["ar"]["popup"].is_null()) << dump["ar"].dump();

    // Off and on again with the AR toggle: now the markers stand under the furniture, which is drawn.
    dump = ClickFor(kArToggle, [](const Json& ar) { return ar["on"] == false; });
    ASSERT_EQ(dump["ar"]["on"], false) << dump["ar"].dump();
    EXPECT_EQ(dump["ar"]["furnitureDrawn"], false);
    ASSERT_FALSE(dump["products"].empty());
    dump = ClickFor(kArToggle, [](const Json& ar) { return ar["on"] == true && ar["furnitureDrawn"] == true; });
    ASSERT_EQ(dump["ar"]["furnitureDrawn"], true) << dump["ar"].dump() << session.Log();
    // The click that switched it on leaves the hint up, in the AR view's words.
    EXPECT_EQ(dump["ar"]["hint"].get<std::string>().rfind("Lay the printed sheet flat on the floor", 0), 0u)
        << dump["ar"].dump();
    EXPECT_TRUE(Has(dump["ar"]["tracked"], "Marker series 1 and 2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a few frames drawn on the video
    const int furniture = ColouredPixels("ar-view");
    EXPECT_GT(furniture, 2000) << "no furniture over the video";

    // The 3D mode from the navigation bar of the room view: the room stays and only the
    // series-independent marker counts; the series marker, tracked before, is not lost
    // while it stays in view, so the kept furniture still stands on it.
    const size_t placed = dump["products"].size();
    dump = ClickFor(kArToggle, [](const Json& ar) { return ar["on"] == false; });
    ASSERT_EQ(dump["ar"]["on"], false);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the bar has slid in
    EXPECT_GT(ColouredPixels("room-view"), furniture);            // the room again, coloured all over
    dump = ClickFor(kThreeDMode, [](const Json& ar) { return ar["on"] == true; });
    ASSERT_EQ(dump["ar"]["on"], true) << dump["ar"].dump();
    EXPECT_EQ(dump["ar"]["counting"], Json::array({"Marker 3D mode"}));
    EXPECT_EQ(dump["products"].size(), placed);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(Has(dump["ar"]["tracked"], "Marker series 1 and 2"));
    EXPECT_GT(ColouredPixels("3d-mode"), furniture / 2);
}

// Without a camera the AR toggle says so and the room view stays.
TEST_F(ArWindowTest, NoCameraSaysSo) {
    if (fs::exists("/dev/video0")) GTEST_SKIP() << "this machine has a camera";
    StartInRoom({});
    Json dump = ClickFor(kArToggle, [](const Json& ar) { return !ar["popup"].is_null(); });
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["ar"]["popup"], "AR unavailable") << dump["ar"].dump();
    EXPECT_EQ(dump["ar"]["on"], false);
    EXPECT_TRUE(session.Logged("AR camera unavailable: no camera")) << session.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(session.Screenshot("ar-no-camera", rgba, w, h));
}

// A tracker module that cannot be loaded takes the same way: the toggle says
// AR is unavailable, the room view stays and the log says why.
TEST_F(ArWindowTest, MissingTrackerModuleSaysSo) {
    const std::string missing = (folder / "libartracker.so").string();
    StartInRoom({}, {"SKARVO_ARTRACKER_MODULE=" + missing});
    Json dump = ClickFor(kArToggle, [](const Json& ar) { return !ar["popup"].is_null(); });
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["ar"]["popup"], "AR unavailable") << dump["ar"].dump();
    EXPECT_EQ(dump["ar"]["on"], false);
    EXPECT_TRUE(session.Logged("AR tracker unavailable: no tracker module libartracker.so at " + missing))
        << session.Log();
    EXPECT_TRUE(session.Dump().is_object()) << "the app stopped answering";
}

// The page of the 3D mode held up in a series' AR view says so instead of
// asking for a marker; the AR view has no left menu and its hint speaks of the
// sheet. The 3D mode, chosen with a click, takes that marker.
TEST_F(ArWindowTest, WrongPageSaysSoAndTheArViewIsClear) {
    StartInRoom({"--ar-source", RecordMarker(1)});
    const std::string wrongPage = "This marker is the one of the 3D mode: show the sheet printed for this series";
    Json dump = WaitForAr([&](const Json& ar) { return ar["on"] == true && ar["prompt"] == wrongPage; });
    ASSERT_TRUE(dump.is_object()) << session.Log();
    ASSERT_EQ(dump["ar"]["prompt"], wrongPage) << dump["ar"].dump() << session.Log();
    EXPECT_TRUE(dump["ar"]["tracked"].empty());
    EXPECT_TRUE(session.Logged("Found/lost tracker Marker 3D mode but ignored because it was inactive"))
        << session.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the menu has faded
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(session.Screenshot("ar-wrong-page", rgba, w, h));
    // Where the left menu stood, the grey camera picture.
    int coloured = 0;
    for (int y = 120; y < h - 140; ++y)
        for (int x = 0; x < 260; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 24) ++coloured;
        }
    EXPECT_LT(coloured, 200) << "the left menu covers the camera picture";

    dump = ClickFor(kArToggle, [](const Json& ar) { return ar["on"] == false; });
    ASSERT_EQ(dump["ar"]["on"], false) << dump["ar"].dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the bar has slid in
    dump = ClickFor(kThreeDMode, [](const Json& ar) { return Has(ar["tracked"], "Marker 3D mode"); });
    ASSERT_TRUE(Has(dump["ar"]["tracked"], "Marker 3D mode")) << dump["ar"].dump() << session.Log();
    EXPECT_TRUE(dump["ar"]["prompt"].is_null());
}

// A recording that is not there is named in the popup, not taken for a missing camera.
TEST_F(ArWindowTest, MissingRecordingIsNamed) {
    const std::string missing = (folder / "no-such-take.avi").string();
    StartInRoom({"--ar-source", missing});
    Json dump = WaitForAr([](const Json& ar) { return !ar["popup"].is_null(); });
    ASSERT_TRUE(dump.is_object()) << session.Log();
    EXPECT_EQ(dump["ar"]["popup"], "AR unavailable") << dump["ar"].dump();
    EXPECT_EQ(dump["ar"]["popupText"], "The video " + missing + " for the AR view was not found.");
    EXPECT_EQ(dump["ar"]["on"], false);
    EXPECT_TRUE(session.Logged("AR camera unavailable: no such file " + missing)) << session.Log();
}
