/*
 * Checks that camera intrinsics are derived from a field of view, scaled to another image size and
 * parsed from JSON calibration text, with malformed text rejected.
 */
#include <gtest/gtest.h>

#include "platform/ar/CameraIntrinsics.h"

TEST(CameraIntrinsicsTest, FieldOfViewAndScaling) {
    // The angle is vertical: fy = (720 / 2) / tan(45°) = 360, and fx takes the same value.
    auto k = CameraIntrinsics::FromFieldOfView(1280, 720, 90);
    EXPECT_NEAR(k.fy, 360, 1e-9);
    EXPECT_NEAR(k.fx, 360, 1e-9);
    EXPECT_NEAR(k.cx, 640, 1e-9);
    // Both sides halve, so focal lengths and centre halve too: cy goes from 360 to 180.
    auto half = k.ScaledTo(640, 360);
    EXPECT_NEAR(half.fx, 180, 1e-9);
    EXPECT_NEAR(half.cy, 180, 1e-9);
}

TEST(CameraIntrinsicsTest, CalibrationText) {
    CameraIntrinsics k;
    std::string error;
    ASSERT_TRUE(CameraIntrinsics::Parse(
        R"({"width":640,"height":480,"fx":500,"fy":501,"cx":320,"cy":240,"distortion":[0.1,-0.2]})", k, &error))
        << error;
    EXPECT_EQ(k.width, 640);
    EXPECT_DOUBLE_EQ(k.fy, 501);
    EXPECT_DOUBLE_EQ(k.distortion[1], -0.2);
    // Coefficients the text leaves out are zero.
    EXPECT_DOUBLE_EQ(k.distortion[4], 0);
    for (const char* bad : {"[]", "{\"width\":640}", R"({"width":640,"height":480,"fx":-1,"fy":1,"cx":0,"cy":0})",
                            R"({"width":640,"height":480,"fx":1,"fy":1,"cx":0,"cy":0,"distortion":[1,2,3,4,5,6]})"}) {
        // A fresh object for each text, so Valid() shows that a failed parse left nothing usable
        // behind.
        CameraIntrinsics untouched;
        EXPECT_FALSE(CameraIntrinsics::Parse(bad, untouched, &error)) << bad;
        EXPECT_FALSE(untouched.Valid());
    }
}
