// The furniture sits on the video: a point of the marker drawn through the AR
// camera lands on the screen where the video shows that point.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

#include "artracker/CvPose.h"
#include "artracker/SyntheticMarkerScene.h"
#include "platform/ar/MarkerTarget.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/ar/SyntheticFrameSource.h"
#include "platform/ar/VideoBackground.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/system/Settings.h"

namespace {

// One pairing of a lens with a window. The lens renders the frame, calibrated decides whether the
// tracker hears of its exact numbers, and the window size sets the camera's target, so the two
// aspect ratios can differ.
struct Registration {
    const char* name;
    CameraIntrinsics lens;  // the camera's real one
    bool calibrated;        // the tracker is told it, else only the field of view
    int windowW, windowH;
};

// FromFieldOfView fills in the whole structure first; the focal length and principal point it
// derived from 45 degrees are then replaced, so 45 does not influence fx, fy, cx or cy here.
CameraIntrinsics Lens(int w, int h, double fy, double cx, double cy) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(w, h, 45);
    k.fx = k.fy = fy;
    k.cx = cx, k.cy = cy;
    return k;
}

}  // namespace

// Each case renders one frame with a known lens and pose, lets the tracker find it, and reaches
// the four corners by two routes: through the AR camera, and through the pixel on the video quad.
TEST(ArRegistrationTest, MarkerCornersLandOnTheVideo) {
    const Registration cases[] = {
        {"16:9 video, 16:9 window", CameraIntrinsics::FromFieldOfView(1280, 720, 45), false, 1280, 720},
        {"4:3 calibrated, principal point off centre, 16:9 window", Lens(640, 480, 520, 331, 226), true, 1280, 720},
        {"4:3 by field of view, 16:9 window", CameraIntrinsics::FromFieldOfView(640, 480, 45), false, 1280, 720},
        {"16:9 calibrated in a 4:3 window", Lens(1280, 720, 900, 630, 372), true, 960, 720},
    };
    for (const Registration& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive the loop's world, so without this an uncalibrated case would
        // inherit the calibration of the case before it.
        Settings::App().Remove(MarkerTracking::kCalibrationSetting);
        if (c.calibrated)
            Settings::App().Set(MarkerTracking::kCalibrationSetting,
                                "{\"width\":" + std::to_string(c.lens.width) + ",\"height\":" +
                                    std::to_string(c.lens.height) + ",\"fx\":" + std::to_string(c.lens.fx) +
                                    ",\"fy\":" + std::to_string(c.lens.fy) + ",\"cx\":" + std::to_string(c.lens.cx) +
                                    ",\"cy\":" + std::to_string(c.lens.cy) + ",\"distortion\":[0,0,0,0,0]}");
        World world(std::string(SKARVO_SOURCE_DIR) + "/content");
        GameObject* session = world.CreateGameObject("AR Session");
        Camera* cam = session->AddComponent<Camera>();
        cam->farClipPlane = 20;
        cam->SetTargetSize(c.windowW, c.windowH);
        auto* tracking = session->AddComponent<MarkerTracking>();
        // Equal to the 45 degrees of the two uncalibrated lenses, which is all the tracker learns
        // about them.
        tracking->verticalFieldOfView = 45;
        SyntheticMarkerScene scene;
        scene.intrinsics = c.lens;
        scene.pose.position = {0.06f, -0.03f, 0.8f};
        scene.pose.rotation = Quaternion::Euler(-40, 10, 5) * Quaternion::AngleAxis(180, Vector3(1, 0, 0));
        tracking->SetSource(std::make_unique<SyntheticFrameSource>(std::vector<ArFrame>{scene.Render()}));
        GameObject* markerObject = world.CreateGameObject("Marker");
        // Away from the origin, so the corners match only if the camera is placed relative to this
        // object and not to the world's zero point.
        markerObject->transform()->SetPosition({0.4f, 0, -1.5f});
        auto* target = markerObject->AddComponent<MarkerTarget>();
        target->markerId = scene.markerId;
        target->printedSize = float(scene.markerSize);
        ASSERT_TRUE(tracking->Initialise());
        tracking->ProcessNextFrame();
        ASSERT_TRUE(IsFoundState(target->state()));

        // Where the video shows the print's true corners: their pixels on the background quad.
        cv::Vec3d rvec, tvec;
        // Projected from the scene's true pose, not the tracker's estimate, so an error in the
        // estimate counts against the tolerance below.
        CvPose::ToVectors(scene.pose, rvec, tvec);
        std::vector<cv::Point2f> pixels;
        cv::projectPoints(CvPose::MarkerCorners(scene.markerSize), rvec, tvec, CvPose::CameraMatrix(c.lens),
                          CvPose::Distortion(c.lens), pixels);
        Transform* quad = tracking->videoBackground()->gameObject()->transform();
        // The marker's corners in the world: it lies flat, its print's up along the object's z.
        const float h = float(scene.markerSize / 2);
        // Top left, top right, bottom right, bottom left: index i must mean the same corner here
        // as in pixels.
        const Vector3 onMarker[4] = {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}};
        for (int i = 0; i < 4; ++i) {
            Vector3 drawn = cam->WorldToScreenPoint(markerObject->transform()->TransformPoint(onMarker[i]));
            // Pixels become quad coordinates with y turned over, since image rows run downwards.
            // In a 640x480 video pixel (160, 120) gives uv (0.25, 0.25) and the quad point (-0.25,
            // 0.25).
            Vector2 uv(pixels[size_t(i)].x / float(c.lens.width), pixels[size_t(i)].y / float(c.lens.height));
            Vector3 shown = cam->WorldToScreenPoint(quad->TransformPoint({uv.x - 0.5f, 0.5f - uv.y, 0}));
            EXPECT_LE(Vector2::Distance({drawn.x, drawn.y}, {shown.x, shown.y}), 3.0f) << "corner " << i;
        }
        // The video covers the whole window.
        for (Vector2 corner : {Vector2(0, 0), Vector2(float(c.windowW), float(c.windowH))}) {
            // A window corner inside the quad's range of -0.5 to 0.5 has video behind it. A
            // 640x480 video that just fills the width of a 1280x720 window is 960 high there,
            // which puts the corners near 0.375 in y.
            Vector3 local = quad->worldToLocalMatrix().MultiplyPoint3x4(
                cam->ScreenToWorldPoint({corner.x, corner.y, cam->farClipPlane * 0.95f}));
            EXPECT_LE(std::fabs(local.x), 0.5f + 1e-3f);
            EXPECT_LE(std::fabs(local.y), 0.5f + 1e-3f);
        }
    }
    // The last case is a calibrated one, so its setting would otherwise stay behind for later
    // tests in this process.
    Settings::App().Remove(MarkerTracking::kCalibrationSetting);
}
