/*
 * Builds camera frames with a known answer: a cluttered background, a marker on white paper warped
 * in by the pose, then blur and noise. Render and RenderEmpty share Background and Finish, so they
 * differ only in the print. All randomness comes from `seed`, so the same settings give the same
 * frame, and WriteTake varies the seed to make a sequence. The pose goes through the same CvPose
 * conventions that the solver uses.
 */
#include "artracker/SyntheticMarkerScene.h"

#include <cstdio>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "artracker/CvPose.h"
#include "artracker/MarkerImage.h"

namespace {

constexpr int kMarkerPixels = 480;
constexpr int kQuietPixels = 80;  // white margin on each side of the print

cv::Mat Background(const CameraIntrinsics& k, std::uint32_t seed) {
    cv::Mat bg(k.height, k.width, CV_8UC1);
    for (int y = 0; y < bg.rows; ++y)
        for (int x = 0; x < bg.cols; ++x)
            bg.at<std::uint8_t>(y, x) = std::uint8_t(90 + (x * 40) / bg.cols + (y * 30) / bg.rows);
    // A few darker shapes so the detector has clutter to reject.
    cv::RNG rng(seed * 7919u + 3);
    for (int i = 0; i < 12; ++i) {
        cv::Point c(rng.uniform(0, bg.cols), rng.uniform(0, bg.rows));
        cv::circle(bg, c, rng.uniform(10, 60), cv::Scalar(rng.uniform(30, 200)), cv::FILLED, cv::LINE_AA);
    }
    return bg;
}

// The Mat is passed by value but shares its pixels with the caller's, so the caller's frame is
// altered too. Blur comes first so that it doesn't smooth the noise.
ArFrame Finish(cv::Mat grey, double blurSigma, double noiseSigma, std::uint32_t seed) {
    if (blurSigma > 0) cv::GaussianBlur(grey, grey, cv::Size(0, 0), blurSigma);
    if (noiseSigma > 0) {
        // Signed 16-bit values keep the negative half of the noise; the conversion back to 8 bits
        // clamps to 0..255, so 250 + 10 becomes 255 instead of wrapping to 4.
        cv::Mat noise(grey.size(), CV_16SC1);
        cv::RNG rng(seed);
        rng.fill(noise, cv::RNG::NORMAL, 0, noiseSigma);
        cv::Mat wide;
        grey.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(grey, CV_8UC1);
    }
    ArFrame f;
    f.width = grey.cols;
    f.height = grey.rows;
    f.grey.assign(grey.datastart, grey.dataend);
    cv::Mat rgb;
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    f.rgb.assign(rgb.datastart, rgb.dataend);
    return f;
}

}  // namespace

ArFrame SyntheticMarkerScene::RenderEmpty() const {
    return Finish(Background(intrinsics, seed), blurSigma, noiseSigma, seed);
}

ArFrame SyntheticMarkerScene::Render() const {
    cv::Mat frame = Background(intrinsics, seed);
    MarkerImage marker = MarkerImage::Draw(markerId, kMarkerPixels);
    // An id that can't be drawn gives the same frame as RenderEmpty.
    if (marker.size == 0) return Finish(frame, blurSigma, noiseSigma, seed);
    int paper = kMarkerPixels + 2 * kQuietPixels;
    cv::Mat print(paper, paper, CV_8UC1, cv::Scalar(235));
    cv::Mat(kMarkerPixels, kMarkerPixels, CV_8UC1, marker.grey.data())
        .copyTo(print(cv::Rect(kQuietPixels, kQuietPixels, kMarkerPixels, kMarkerPixels)));

    // The paper's corners in the marker's frame, projected with the pose.
    double half = markerSize * 0.5 * paper / kMarkerPixels;
    // With a markerSize of 0.15, half is 0.075 * 640 / 480 = 0.1, so the paper is 20 cm wide and
    // the black square keeps its 15 cm.
    std::vector<cv::Point3f> paperCorners = {{float(-half), float(half), 0},
                                             {float(half), float(half), 0},
                                             {float(half), float(-half), 0},
                                             {float(-half), float(-half), 0}};
    cv::Vec3d rvec, tvec;
    CvPose::ToVectors(pose, rvec, tvec);
    std::vector<cv::Point2f> image;
    cv::projectPoints(paperCorners, rvec, tvec, CvPose::CameraMatrix(intrinsics), CvPose::Distortion(intrinsics),
                      image);
    // Must match paperCorners entry by entry: pixel (0, 0) is the paper's top left, which is
    // (-half, half) there because y points up. Another order would mirror or turn the marker.
    std::vector<cv::Point2f> source = {{0, 0}, {float(paper), 0}, {float(paper), float(paper)}, {0, float(paper)}};
    cv::Mat h = cv::getPerspectiveTransform(source, image);
    // BORDER_TRANSPARENT leaves the pixels outside the paper untouched, which keeps the
    // background.
    cv::warpPerspective(print, frame, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);

    if (occludeCorner) {
        // A fingertip on the paper at the top-left corner, covering the tip of the black border.
        float off = float(markerSize * 0.5 + markerSize * 0.045);
        // The centre is 0.045 * 1.414 = 0.064 marker sizes from the black corner and the radius
        // below is 0.07, so seen face-on the disc just covers the tip.
        std::vector<cv::Point3f> tip = {{-off, off, 0}};
        std::vector<cv::Point2f> at;
        cv::projectPoints(tip, rvec, tvec, CvPose::CameraMatrix(intrinsics), CvPose::Distortion(intrinsics), at);
        // Scale taken from the paper's top edge: 200 pixels across 0.2 m is 1000 per metre, giving
        // a radius of 10 for a 0.15 m marker.
        double pixelsPerMetre = cv::norm(image[1] - image[0]) / (2 * half);
        cv::circle(frame, at[0], int(markerSize * 0.07 * pixelsPerMetre), cv::Scalar(150), cv::FILLED, cv::LINE_AA);
    }
    return Finish(frame, blurSigma, noiseSigma, seed);
}

std::string SyntheticMarkerScene::WriteTake(const std::string& folder, int frames) const {
    SyntheticMarkerScene take = *this;
    for (int i = 0; i < frames; ++i) {
        // The seed also drives the background shapes, so the clutter changes from frame to frame
        // along with the noise.
        take.seed = std::uint32_t(i + 1);
        ArFrame f = take.Render();
        char name[16];
        std::snprintf(name, sizeof name, "/%04d.png", i);
        // The Mat only borrows f.grey, so f has to outlive the call. A failure stops the take but
        // leaves the earlier images on disk.
        if (!cv::imwrite(folder + name, cv::Mat(f.height, f.width, CV_8UC1, f.grey.data()))) return {};
    }
    return folder + "/%04d.png";
}
