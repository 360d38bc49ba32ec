#pragma once
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/MarkerObservation.h"

// Conversions between OpenCV's pose vectors and the engine's math types.
namespace CvPose {
cv::Mat CameraMatrix(const CameraIntrinsics& k);
cv::Mat Distortion(const CameraIntrinsics& k);
// The marker's corners in its own frame, in detection order.
std::vector<cv::Point3f> MarkerCorners(double size);
MarkerPose FromVectors(const cv::Vec3d& rvec, const cv::Vec3d& tvec);
void ToVectors(const MarkerPose& pose, cv::Vec3d& rvec, cv::Vec3d& tvec);
// Pose from the four corners; fills hasPose, pose and reprojectionError.
bool Solve(const std::vector<cv::Point2f>& corners, double size, const cv::Mat& camera, const cv::Mat& distortion,
           MarkerObservation& out);
// The same from any number (at least four) of points on the marker's plane, z = 0.
bool SolvePlanar(const std::vector<cv::Point3f>& object, const std::vector<cv::Point2f>& image, const cv::Mat& camera,
                 const cv::Mat& distortion, MarkerObservation& out);
}  // namespace CvPose
