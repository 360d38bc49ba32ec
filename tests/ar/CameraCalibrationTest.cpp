/*
 * Checks which calibration a MarkerTracking component ends up using, and that poses come out right
 * with it. The fixture writes calibration files to a temporary folder and gathers logged warnings.
 * The test then walks a table of setting and authored file pairs, building a new world for each.
 * Every row checks the tracker's focal length and the warnings. Rows that end in the 500 pixel
 * calibration or the field of view also render a marker with those intrinsics and compare the pose
 * found.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/ar/SyntheticFrameSource.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/system/Log.h"
#include "platform/system/Settings.h"

namespace {

namespace fs = std::filesystem;

// The principal point lies off the middle of the picture (330, 236 against 320, 240), so a tracker
// that kept the focal length but assumed a centred one would misplace the marker.
constexpr const char* kCalibration = R"({"width": 640, "height": 480, "fx": 500, "fy": 500, "cx": 330, "cy": 236})";
// A focal length of 1600 tells this file apart from the 500 above when both are on offer.
constexpr const char* kAuthored = R"({"width": 1280, "height": 960, "fx": 1600, "fy": 1600, "cx": 640, "cy": 480})";

// Holds what outlives a single table row: the folder, the listener and the collected warnings. The
// application's setting is global, so TearDown removes it to keep the last row's value from
// reaching other tests.
class CameraCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The process id keeps test processes running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("skarvo-calibration-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "camera.json") << kCalibration;
        std::ofstream(folder / "authored.json") << kAuthored;
        std::ofstream(folder / "broken.json") << R"({"width": 640, "height": 480, "fx": 500})";
        // The listener captures this fixture, so TearDown must unregister it before the fixture is
        // destroyed. Only messages at Warning level are kept.
        listener = Log::AddListener([this](Log::Level level, const std::string& m, const Object*) {
            if (level == Log::Level::Warning) warnings += m + "\n";
        });
    }
    void TearDown() override {
        Log::RemoveListener(listener);
        Settings::App().Remove(MarkerTracking::kCalibrationSetting);
        // With an error code, remove_all reports a failed deletion there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::string warnings;
    int listener = 0;
};

}  // namespace

// The calibration a machine's setting names reaches the poses; without one, or
// with one that cannot be used, every frame gets the field of view with square
// pixels, whatever its shape (a 4:3 camera here).
TEST_F(CameraCalibrationTest, SettingOrAuthoredFileElseFieldOfView) {
    // Half of 480 over tan 25° gives a focal length near 515 pixels, far enough from 500 for the
    // field of view check to tell the two apart.
    const CameraIntrinsics fov = CameraIntrinsics::FromFieldOfView(640, 480, 50);
    CameraIntrinsics calibrated;
    ASSERT_TRUE(CameraIntrinsics::Parse(kCalibration, calibrated));
    const std::string camera = (folder / "camera.json").string();
    // One row: what is configured, the focal length expected and a fragment the warnings must
    // contain. A null warning demands that none was logged. The setting holds either the JSON
    // itself or a path to it. The last row shows that a broken setting does not fall through to a
    // good authored file: it expects 0, not 1600.
    struct Case {
        const char* name;
        std::string setting;   // empty: not set
        std::string authored;  // the tracker's calibrationFile
        double fx;             // of the tracker's intrinsics; 0: none, the field of view
        const char* warning;
    } cases[] = {
        {"missing", "", "", 0, nullptr},
        {"inline", kCalibration, "", 500, nullptr},
        {"file", camera, "", 500, nullptr},
        {"the setting wins over the authored file", camera, (folder / "authored.json").string(), 500, nullptr},
        {"authored file only", "", (folder / "authored.json").string(), 1600, nullptr},
        {"not JSON", "{fx: 500", "", 0, "AR calibration setting arCalibration unusable (not valid JSON: "},
        {"a number past double", R"({"width":640,"height":480,"fx":1e999,"fy":500,"cx":320,"cy":240})", "", 0,
         "unusable (not valid JSON: number overflow parsing '1e999')"},
        {"focal length near zero", R"({"width":640,"height":480,"fx":1e-300,"fy":500,"cx":320,"cy":240})", "", 0,
         "unusable (fx 1e-300 is not within 0.1 to 10 times the image width)"},
        {"focal length huge", R"({"width":640,"height":480,"fx":500,"fy":1e300,"cx":320,"cy":240})", "", 0,
         "unusable (fy 1e+300 is not within 0.1 to 10 times the image width)"},
        {"distortion huge", R"({"width":640,"height":480,"fx":500,"fy":500,"cx":320,"cy":240,"distortion":[0,1e308]})",
         "", 0, "unusable (distortion k2 1e+308 is not within ±10)"},
        {"numbers missing", (folder / "broken.json").string(), "", 0,
         "unusable (needs numbers width, height, fx, fy, cx, cy)"},
        {"negative focal length", R"({"width":640,"height":480,"fx":-500,"fy":500,"cx":320,"cy":240})", "", 0,
         "unusable (size and focal lengths must be positive)"},
        {"absurd size", R"({"width":1e12,"height":480,"fx":500,"fy":500,"cx":320,"cy":240})", "", 0,
         "unusable (width and height must be between 1 and 100000 pixels)"},
        {"no such file", (folder / "none.json").string(), "", 0, "unusable (cannot read "},
        {"broken setting, good authored file", "{", (folder / "authored.json").string(), 0, "unusable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings and the setting both survive from one row to the next, so each row resets them
        // before its world is built.
        warnings.clear();
        if (c.setting.empty())
            Settings::App().Remove(MarkerTracking::kCalibrationSetting);
        else
            Settings::App().Set(MarkerTracking::kCalibrationSetting, c.setting);
        World world(std::string(SKARVO_SOURCE_DIR) + "/content");
        GameObject* go = world.CreateGameObject("AR Session");
        Camera* cam = go->AddComponent<Camera>();
        auto* tracking = go->AddComponent<MarkerTracking>();
        tracking->verticalFieldOfView = 50;
        tracking->calibrationFile = c.authored;
        // The source has no frames of its own; the picture to be tracked is handed to ProcessFrame
        // below.
        tracking->SetSource(std::make_unique<SyntheticFrameSource>(std::vector<ArFrame>{}));
        ASSERT_TRUE(tracking->Initialise());

        const CameraIntrinsics& k = tracking->tracker()->Intrinsics();
        // Invalid intrinsics count as 0, the table's mark for the field of view. Exact comparison
        // works because 500 and 1600 have exact double values.
        EXPECT_EQ(k.Valid() ? k.fx : 0.0, c.fx);
        if (c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        } else {
            EXPECT_EQ(warnings, "");
        }
        const CameraIntrinsics& truth = c.fx == 500 ? calibrated : fov;
        // The authored camera is neither of the two truths, so the checks below would compare
        // against the wrong one.
        if (c.fx == 1600) continue;
        // 240 is half the picture height: with fy 500 the camera must show 2 atan(240 / 500),
        // about 51.3 degrees, instead of the 50 set above.
        EXPECT_NEAR(cam->fieldOfView, 2 * std::atan(240 / truth.fy) * 180 / M_PI, 1e-3);

        // A marker seen by a camera that really has those intrinsics is found where it lies.
        SyntheticMarkerScene scene;
        scene.intrinsics = truth;
        scene.pose.position = {0.08f, -0.04f, 0.7f};
        // The half turn about x makes the marker face the camera; the Euler angles then tilt it
        // away from head-on.
        scene.pose.rotation = Quaternion::Euler(30, -15, 5) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
        // Held by reference so that the state and pose written by ProcessFrame are seen here; a
        // copy would keep the values from before the frame.
        TrackerRecord& record = tracking->tracker()->AddMarker(scene.markerId, scene.markerSize);
        tracking->tracker()->ProcessFrame(scene.Render());
        ASSERT_EQ(record.state, TrackingState::Detected);
        // One percent of the distance is about 7 mm. Taking the centre column as 320 instead of
        // 330 would shift the marker by 10 / 500 * 0.7 m, or 14 mm, and fail.
        EXPECT_LE((record.last.pose.position - scene.pose.position).magnitude(),
                  0.01f * scene.pose.position.magnitude());
        EXPECT_LE(Quaternion::Angle(record.last.pose.rotation, scene.pose.rotation), 1.0f);
    }
}
