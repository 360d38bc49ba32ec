#ifdef SKARVO_APP_EXE
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/CameraIntrinsics.h"
#include "support/CharucoViews.h"

namespace {
// The shell splits args and environment as written, so callers pass values without spaces.
// Standard error is merged into the returned text. The status is the one pclose gives: 0 means a
// normal exit with code 0, but another value is not the bare exit code. Callers start it at -1 so
// that a first call whose popen fails does not look like success.
std::string RunApp(const std::string& args, int& status, const std::string& environment = "") {
    std::string command =
        environment + " " + SKARVO_APP_EXE + " --content " + SKARVO_SOURCE_DIR + "/content " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // Reads until the child closes its output; pclose comes afterwards, so the child is not
        // left waiting on a full pipe.
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        status = pclose(p);
    }
    return out;
}
}  // namespace

// The app started on a recorded marker video draws the room's furniture in
// the AR view; the marker sheet is written from the room's markers.
TEST(ArSourceRunTest, RecordedVideoStartsTheArViewAndMarkersPrint) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("ar-source-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SyntheticMarkerScene scene;
    scene.markerId = 1;  // the series-independent marker of the room
    scene.pose.position = {0.0f, 0.15f, 1.6f};
    scene.pose.rotation = Quaternion::Euler(-55, 0, 0) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
    const std::string take = scene.WriteTake(dir.string(), 12);
    ASSERT_FALSE(take.empty());
    int status = -1;
    std::string shot = (dir / "ar.png").string();
    std::string log = RunApp("--demo-room --size 640x360 --ar-source " + take + " --screenshot " + shot, status);
    EXPECT_EQ(status, 0) << log;
    // The screenshot alone would prove little, since the app also writes one when AR is
    // unavailable; this line shows that the marker was really recognised.
    EXPECT_NE(log.find("Found tracker Marker 3D mode"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(shot));

    std::string sheet = (dir / "markers.png").string();
    log = RunApp("--print-markers " + sheet, status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("wrote 2 markers"), std::string::npos) << log;
    EXPECT_GT(std::filesystem::file_size(sheet), 1000u);
    const std::string pdf = (dir / "markers.pdf").string();
    log = RunApp("--print-markers " + pdf, status);
    EXPECT_EQ(status, 0) << log;
    std::ifstream in(pdf, std::ios::binary);
    // Four bytes are read into five zeroed ones, so the text stays terminated, and a missing or
    // short file simply fails the comparison.
    char head[5] = {};
    in.read(head, 4);
    EXPECT_EQ(std::string(head), "%PDF") << log;
    std::filesystem::remove_all(dir);
}

// A tracker module that cannot be used leaves the app running without AR:
// the AR start is refused with the reason logged, the marker sheet fails.
TEST(ArSourceRunTest, UnusableTrackerModuleIsReportedNotFatal) {
    auto dir = std::filesystem::temp_directory_path() / ("ar-module-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string garbage = (dir / "libartracker.so").string();
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the app tries to load it.
    std::ofstream(garbage) << "not a shared library";
    const std::string missing = (dir / "missing.so").string();
    const std::string noEntry = std::string(SKARVO_BINARY_DIR) + "/ar/libar.so";
    // Three stages at which loading can stop: the file is absent, the file is not a library, or
    // the library loads but lacks the entry symbol. The second reason ends at the colon, leaving
    // the text that follows it out of the comparison.
    struct Case {
        std::string module, reason;
    } cases[] = {
        {missing, "no tracker module libartracker.so at " + missing},
        {garbage, "cannot load " + garbage + ": "},
        {noEntry, noEntry + " has no skarvo_artracker_module"},
    };
    for (const Case& c : cases) {
        int status = -1;
        std::string log =
            RunApp("--print-markers " + (dir / "m.png").string(), status, "SKARVO_ARTRACKER_MODULE=" + c.module);
        EXPECT_NE(status, 0) << log;
        EXPECT_NE(log.find("cannot print the markers: " + c.reason), std::string::npos) << log;
    }

    // No frames are written under this name. The run is expected to stop at the module, and the
    // log must give that as the reason.
    const std::string take = (dir / "%04d.png").string();
    const std::string shot = (dir / "shot.png").string();
    int status = -1;
    std::string log = RunApp("--demo-room --size 640x360 --ar-source " + take + " --screenshot " + shot, status,
                             "SKARVO_ARTRACKER_MODULE=" + missing);
    // Unlike printing the sheet, starting the room with an unusable module still ends with status
    // 0.
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("AR tracker unavailable: no tracker module"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(shot)) << log;
    std::filesystem::remove_all(dir);
}
#endif

// The camera calibrated from a recording of the printed board: the
// arCalibration file is written where the setting names it, with the
// reprojection error shown; a recording without the board is refused.
TEST(ArSourceRunTest, CalibrateCameraWritesTheCalibration) {
    auto dir = std::filesystem::temp_directory_path() / ("ar-calibrate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "take");
    // The camera matrix row by row: focal length 1000, principal point (655, 350). The checks on
    // the written file look for these values.
    const std::string take = CharucoViews::WriteTake((dir / "take").string(), {1000, 0, 655, 0, 1000, 350, 0, 0, 1});
    ASSERT_FALSE(take.empty());
    const std::string written = (dir / "camera.json").string();
    const std::string config = (dir / "skarvo.conf").string();
    std::ofstream(config) << "arCalibration=" << written << "\n";
    int status = -1;
    std::string log = RunApp("--calibrate-camera " + take, status, "SKARVO_CONFIG=" + config);
    EXPECT_EQ(status, 0) << log;
    // The text stops after "0.", so a reprojection error such as 0.31 passes and 1.2 does not.
    EXPECT_NE(log.find("camera calibrated from 12 views, reprojection error 0."), std::string::npos) << log;
    CameraIntrinsics k;
    std::string error;
    ASSERT_TRUE(CameraIntrinsics::LoadFile(written, k, &error)) << error;
    EXPECT_NEAR(k.fx, 1000, 20);
    // 655 lies far enough from 640, the middle of a 1280 pixel wide image, that a result left at
    // the middle would fail.
    EXPECT_NEAR(k.cx, 655, 10);

    std::string blank = (dir / "blank.png").string();
    // An evenly grey picture has no board to find, hence the 0 views in the expected refusal.
    cv::imwrite(blank, cv::Mat(720, 1280, CV_8UC1, cv::Scalar(110)));
    log = RunApp("--calibrate-camera " + blank, status, "SKARVO_CONFIG=" + config);
    EXPECT_NE(status, 0);
    EXPECT_NE(log.find("cannot calibrate the camera " + blank + ": the board was seen in 0 views; 5 are needed"),
              std::string::npos)
        << log;
    std::filesystem::remove_all(dir);
}
