/*
 * Translates camera intrinsics and marker poses to and from OpenCV's matrices and rotation
 * vectors, and solves a square marker's pose from its four image corners. Solve pairs those
 * corners with MarkerCorners and turns each solution into a MarkerPose through FromVectors;
 * ToVectors goes the other way.
 */
#include "artracker/CvPose.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace CvPose {

cv::Mat CameraMatrix(const CameraIntrinsics& k) {
    return (cv::Mat_<double>(3, 3) << k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
}

cv::Mat Distortion(const CameraIntrinsics& k) {
    cv::Mat d(1, 5, CV_64F);
    for (int i = 0; i < 5; ++i)
        d.at<double>(i) = k.distortion[size_t(i)];
    return d;
}

std::vector<cv::Point3f> MarkerCorners(double size) {
    float h = float(size * 0.5);
    return {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
}

// The rotation vector's direction is the axis and its length the angle in radians. For (0, 0,
// 1.571), s is 0.7071 / 1.571 = 0.45, so z and w both become 0.7071.
MarkerPose FromVectors(const cv::Vec3d& rvec, const cv::Vec3d& tvec) {
    MarkerPose p;
    p.position = {float(tvec[0]), float(tvec[1]), float(tvec[2])};
    double angle = cv::norm(rvec);
    // Without a turn there is no axis to divide out; the rotation keeps its default.
    if (angle < 1e-12) return p;
    double s = std::sin(angle * 0.5) / angle;
    p.rotation = {float(rvec[0] * s), float(rvec[1] * s), float(rvec[2] * s), float(std::cos(angle * 0.5))};
    return p;
}

void ToVectors(const MarkerPose& pose, cv::Vec3d& rvec, cv::Vec3d& tvec) {
    tvec = {pose.position.x, pose.position.y, pose.position.z};
    const Quaternion& q = pose.rotation;
    // Rounding can push w slightly past 1, where acos gives NaN.
    double w = std::clamp(double(q.w), -1.0, 1.0);
    double angle = 2 * std::acos(w);
    // The sine of half the angle, which for a unit quaternion is the length of (x, y, z).
    double s = std::sqrt(std::max(0.0, 1 - w * w));
    if (s < 1e-9) {
        rvec = {0, 0, 0};
        return;
    }
    rvec = {q.x / s * angle, q.y / s * angle, q.z / s * angle};
}

bool Solve(const std::vector<cv::Point2f>& corners, double size, const cv::Mat& camera, const cv::Mat& distortion,
           MarkerObservation& out) {
    auto object = MarkerCorners(size);
    std::vector<cv::Vec3d> rvecs, tvecs;
    std::vector<double> errors;
    try {
        // Both planar solutions, best first; the tracker chooses between them over time.
        int n = cv::solvePnPGeneric(object, corners, camera, distortion, rvecs, tvecs, false, cv::SOLVEPNP_IPPE_SQUARE,
                                    cv::noArray(), cv::noArray(), errors);
        // Checked before indexing, as errors[i] must exist for each solution read.
        if (n < 1 || errors.size() < size_t(n)) return false;
        out.pose = FromVectors(rvecs[0], tvecs[0]);
        out.reprojectionError = float(errors[0]);
        // The alternative fields are written only when this is true.
        out.hasAlternative = n > 1;
        if (out.hasAlternative) {
            out.alternative = FromVectors(rvecs[1], tvecs[1]);
            out.alternativeError = float(errors[1]);
        }
    } catch (const cv::Exception&) {
        return false;
    }
    out.hasPose = true;
    return true;
}

}  // namespace CvPose
