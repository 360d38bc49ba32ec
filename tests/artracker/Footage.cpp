/*
 * Renders synthetic video of a printed marker sheet together with the true pose and corner
 * positions of each frame. Render draws the sheet and a fixed background once, then for each frame
 * takes a camera from Pose, warps the sheet into a picture of twice the size, and adds fingers and
 * lens distortion. It shrinks the result and applies shading, motion blur, noise and JPEG
 * compression in that order. Random numbers come from generators seeded by the take, so the number
 * and order of draws shape the result.
 */
#include "artracker/Footage.h"

#include <algorithm>
#include <cmath>
#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace Footage {
namespace {

constexpr double kSheetPixelsPerMetre = 4000;  // a quarter millimetre per pixel
// Each level halves the resolution, so a pixel of the coarsest, level 6, covers 64 quarter
// millimetres, or 16 mm.
constexpr int kLevels = 7;

// Sheet positions are metres with y up, image rows run down, hence the subtraction from top. On a
// sheet 0.2 m wide centred at 0, a 0.1 m square at x = 0 starts at column (0 - 0.05 + 0.1) * 4000
// = 200. Squares must lie wholly on the sheet, as cutting out their rectangle fails otherwise.
cv::Mat DrawSheet(const Sheet& s) {
    const int w = int(std::lround(s.width * kSheetPixelsPerMetre)),
              h = int(std::lround(s.height * kSheetPixelsPerMetre));
    const double left = s.centreX - s.width / 2, top = s.centreY + s.height / 2;
    cv::Mat paper(h, w, CV_8UC3, cv::Scalar(226, 231, 234));
    auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    for (const Square& q : s.squares) {
        const int side = int(std::lround(q.size * kSheetPixelsPerMetre));
        cv::Mat bits;
        cv::aruco::drawMarker(dictionary, q.id, side, bits, 1);
        const int u = int(std::lround((q.x - q.size / 2 - left) * kSheetPixelsPerMetre));
        const int v = int(std::lround((top - q.y - q.size / 2) * kSheetPixelsPerMetre));
        cv::Mat ink(side, side, CV_8UC3, cv::Scalar(30, 28, 26));
        // The mask copies ink only where the marker is black, leaving the paper's tint in its
        // white cells.
        ink.copyTo(paper(cv::Rect(u, v, side, side)), bits == 0);
        // A caption line under each square, as the printed sheet has.
        cv::rectangle(paper, cv::Rect(u, v + side + side / 20, side / 2, side / 40 + 1), cv::Scalar(120, 120, 120),
                      cv::FILLED);
    }
    return paper;
}

// Every draw comes from one generator, so adding or removing one changes all the clutter after it.
cv::Mat Background(int w, int h, std::uint32_t seed) {
    cv::RNG rng(seed * 2654435761u + 17);
    cv::Mat coarse(6, 9, CV_8UC3);
    rng.fill(coarse, cv::RNG::UNIFORM, 50, 190);
    cv::Mat bg;
    cv::resize(coarse, bg, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    // Floor boards, furniture and clutter with straight dark edges.
    for (int i = 0; i < 14; ++i) {
        int y = rng.uniform(0, h);
        // Thickness follows the picture width: at 2560 pixels the lines are 3, 5 or 7 wide.
        cv::line(bg, {0, y}, {w, y + rng.uniform(-h / 8, h / 8)}, cv::Scalar::all(rng.uniform(40, 110)),
                 rng.uniform(1, 4) * w / 1280 + 1, cv::LINE_AA);
    }
    for (int i = 0; i < 10; ++i) {
        cv::Point a(rng.uniform(0, w), rng.uniform(0, h));
        cv::Point b = a + cv::Point(rng.uniform(w / 30, w / 6), rng.uniform(h / 30, h / 5));
        cv::Scalar colour(rng.uniform(10, 230), rng.uniform(10, 230), rng.uniform(10, 230));
        // Of the ten shapes, 0, 3, 6 and 9 are ellipses, 1 and 5 outlined rectangles, and the rest
        // filled ones.
        if (i % 3 == 0)
            cv::ellipse(bg, (a + b) / 2, (b - a) / 2, rng.uniform(0, 180), 0, 360, colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(bg, a, b, colour, i % 4 == 1 ? w / 400 + 1 : cv::FILLED, cv::LINE_AA);
    }
    cv::Mat grain(h, w, CV_8UC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, 10);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 1.2);
    cv::Mat out;
    cv::addWeighted(bg, 1.0, grain, 1.0, -0.0, out);
    return out;
}

// Light falling off across the picture, brighter at one side.
cv::Mat Shading(int w, int h, std::uint32_t seed, double exposure) {
    cv::RNG rng(seed + 99);
    cv::Mat coarse(3, 4, CV_32FC1);
    rng.fill(coarse, cv::RNG::UNIFORM, 0.7, 1.15);
    cv::Mat field;
    // Stretching a grid of 4 by 3 gains over the whole picture makes the light vary slowly. The
    // result is a factor for each pixel, not a brightness.
    cv::resize(coarse, field, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    return field * exposure;
}

// A marker point p lies at rotation * p + translation in the camera frame, with x right, y down
// and z forward.
struct CameraAt {
    cv::Matx33d rotation;  // marker frame to camera frame
    cv::Vec3d translation;
};

cv::Vec3d Normalised(cv::Vec3d v) {
    return v / cv::norm(v);
}

// Rodrigues takes the axis scaled by the angle in radians, so the axis is brought to unit length
// first.
cv::Vec3d Turned(cv::Vec3d v, cv::Vec3d axis, double degrees) {
    cv::Matx33d r;
    cv::Rodrigues(Normalised(axis) * (degrees * CV_PI / 180), r);
    return r * v;
}

// Each call draws two numbers from tremor, so an extra call alters the poses that follow. A
// fractional frame gives a moment between two frames.
CameraAt Pose(const Take& t, double frame, cv::RNG& tremor) {
    const double time = frame / t.fps, tau = 2 * CV_PI;
    const double e = t.elevation * CV_PI / 180, a = t.azimuth * CV_PI / 180;
    const cv::Vec3d aim(t.aimX, t.aimY, 0), up(0, 0, 1);
    cv::Vec3d sway(std::sin(tau * 0.7 * time + 0.3), std::sin(tau * 0.45 * time + 1.1),
                   0.6 * std::sin(tau * 0.9 * time + 2.0));
    // At azimuth 0 and elevation 30 the camera sits at 0.87 of the distance towards negative y and
    // half of it above the sheet.
    cv::Vec3d centre = aim +
                       t.distance * cv::Vec3d(std::cos(e) * std::sin(a), -std::cos(e) * std::cos(a), std::sin(e)) +
                       t.swayMetres * sway;
    cv::Vec3d forward = Normalised(aim - centre);
    // Needs a view that is not exactly vertical: parallel to up, the cross product is zero and has
    // no direction.
    cv::Vec3d right = Normalised(forward.cross(up));
    double yaw = t.swayDegrees * std::sin(tau * 0.55 * time) + tremor.gaussian(0.03);
    double pitch = t.swayDegrees * std::sin(tau * 0.8 * time + 0.5) + tremor.gaussian(0.03);
    double roll = t.roll + 0.5 * t.swayDegrees * std::sin(tau * 0.35 * time);
    forward = Turned(Turned(forward, up, yaw), right, pitch);
    // Right is derived again from the turned forward so that the axes stay perpendicular; roll
    // then spins it about the line of sight.
    right = Turned(Normalised(forward.cross(up)), forward, roll);
    cv::Vec3d down = forward.cross(right);
    CameraAt c;
    for (int i = 0; i < 3; ++i) {
        c.rotation(0, i) = right[i];
        c.rotation(1, i) = down[i];
        c.rotation(2, i) = forward[i];
    }
    // Chosen so that the camera's own centre maps to zero.
    c.translation = -(c.rotation * centre);
    return c;
}

MarkerPose ToPose(const CameraAt& c) {
    cv::Vec3d r;
    cv::Rodrigues(c.rotation, r);
    MarkerPose p;
    p.position = {float(c.translation[0]), float(c.translation[1]), float(c.translation[2])};
    double angle = cv::norm(r);
    // A zero rotation has no axis to divide out, so the pose keeps its initial rotation.
    if (angle > 1e-12)
        p.rotation = Quaternion::AngleAxis(float(angle * 180 / CV_PI),
                                           Vector3(float(r[0] / angle), float(r[1] / angle), float(r[2] / angle)));
    return p;
}

// Gives the ideal position, without lens distortion. The point must lie in front of the camera,
// since its depth is the divisor.
cv::Point2d Project(const cv::Matx33d& k, const CameraAt& c, cv::Vec3d p) {
    cv::Vec3d q = k * (c.rotation * p + c.translation);
    return {q[0] / q[2], q[1] / q[2]};
}

// For each pixel of the distorted picture (supersampled), where it lies in the ideal one.
void DistortionMap(const CameraIntrinsics& k, int s, cv::Mat& mapX, cv::Mat& mapY) {
    // Remap asks where each output pixel comes from, so the distorted pixels are undistorted
    // rather than the other way round. Whole coordinates are pixel centres: at s = 2, columns 0
    // and 1 lie at -0.25 and 0.25 of the final picture.
    const int w = k.width * s, h = k.height * s;
    std::vector<cv::Point2f> distorted;
    distorted.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            distorted.emplace_back(float((x + 0.5) / s - 0.5), float((y + 0.5) / s - 0.5));
    cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
    std::vector<cv::Point2f> ideal;
    // Passing the camera again as the last matrix returns pixels instead of normalised
    // coordinates. The inverse is found by iteration, hence the stopping rule.
    cv::undistortPoints(distorted, ideal, camera, cv::Mat(k.distortion), cv::noArray(), camera,
                        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 1e-7));
    mapX.create(h, w, CV_32FC1);
    mapY.create(h, w, CV_32FC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Point2f& p = ideal[size_t(y) * size_t(w) + size_t(x)];
            mapX.at<float>(y, x) = float(s * (p.x + 0.5) - 0.5);
            mapY.at<float>(y, x) = float(s * (p.y + 0.5) - 0.5);
        }
}

}  // namespace

// The distance at which the first square, seen head-on, spans the given pixels: with fx 1000 and a
// 0.1 m square, 50 pixels need 2 m. The sheet must have a square.
double Take::DistanceFor(double pixels) const {
    return camera.fx * sheet.squares.front().size / pixels;
}

std::vector<Frame> Render(const Take& t) {
    const CameraIntrinsics& k = t.camera;
    const int s = 2;  // supersampling; the sheet's pyramid keeps far prints from aliasing
    const int W = k.width * s, H = k.height * s;
    // Scales about pixel edges, not centres: a cx of 639.5 becomes 2 * 640 - 0.5 = 1279.5, again
    // the exact middle.
    const cv::Matx33d kss(s * k.fx, 0, s * (k.cx + 0.5) - 0.5, 0, s * k.fy, s * (k.cy + 0.5) - 0.5, 0, 0, 1);
    const cv::Matx33d kFrame(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);

    std::vector<cv::Mat> sheet(kLevels);
    sheet[0] = DrawSheet(t.sheet);
    for (int l = 1; l < kLevels; ++l)
        cv::pyrDown(sheet[l - 1], sheet[l]);
    const cv::Mat background = Background(W, H, t.seed);
    cv::Mat shading = Shading(k.width, k.height, t.seed, t.exposure), shading3;
    cv::merge(std::vector<cv::Mat>{shading, shading, shading}, shading3);
    cv::Mat mapX, mapY;
    const bool distorted = std::any_of(k.distortion.begin(), k.distortion.end(), [](double d) { return d != 0; });
    if (distorted) DistortionMap(k, s, mapX, mapY);

    const double left = t.sheet.centreX - t.sheet.width / 2, top = t.sheet.centreY + t.sheet.height / 2;
    const double half = t.sheet.squares.front().size / 2;
    // Separate generators, so changing the amount of noise leaves the camera's path alone.
    cv::RNG tremor(t.seed * 31 + 7), noise(t.seed * 131 + 5);
    std::vector<Frame> out;
    for (int i = 0; i < t.frames; ++i) {
        CameraAt cam = Pose(t, i, tremor);
        // The sheet level whose pixels are about half a supersampled pixel.
        double sheetPerFrame = kSheetPixelsPerMetre * cam.translation[2] / (s * k.fx);
        // With fx 1000 and the marker 2 m away, a supersampled pixel spans 4 sheet pixels; log2
        // gives 2, less one is level 1, whose pixels are 0.5 mm against 1 mm. The clamp keeps very
        // near and very far views within the pyramid.
        int level = std::clamp(int(std::floor(std::log2(std::max(1.0, sheetPerFrame)))) - 1, 0, kLevels - 1);
        double step = std::ldexp(1.0, level) / kSheetPixelsPerMetre;
        // Maps pixels of the chosen level to metres on the sheet. The half step puts pixel 0 at
        // its centre, and the minus sign turns rows down into y up.
        cv::Matx33d toMarker(step, 0, left + 0.5 * step, 0, -step, top - 0.5 * step, 0, 0, 1);
        // Sheet points have z = 0, so the rotation's third column drops out and the translation
        // takes its place.
        cv::Matx33d plane(cam.rotation(0, 0), cam.rotation(0, 1), cam.translation[0], cam.rotation(1, 0),
                          cam.rotation(1, 1), cam.translation[1], cam.rotation(2, 0), cam.rotation(2, 1),
                          cam.translation[2]);
        cv::Mat ideal = background.clone();
        // The transparent border leaves the background wherever the sheet does not reach.
        cv::warpPerspective(sheet[size_t(level)], ideal, cv::Mat(kss * plane * toMarker), ideal.size(),
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        // Drawn over the sheet, so fingers hide the marker, and before the distortion, so they
        // bend with it. Their axis lies half a width above the paper; thickness uses the depth at
        // the far end, 60 pixels for 15 mm at 0.5 m with fx 1000.
        for (const Finger& f : t.fingers) {
            cv::Vec3d from(f.fromX, f.fromY, f.width / 2), to(f.toX, f.toY, f.width / 2);
            double depth = (cam.rotation * to + cam.translation)[2];
            int thick = std::max(1, int(std::lround(s * k.fx * f.width / depth)));
            cv::Point a = Project(kss, cam, from), b = Project(kss, cam, to);
            cv::line(ideal, a, b, cv::Scalar(95, 125, 180), thick, cv::LINE_AA);
            cv::line(ideal, a, b, cv::Scalar(120, 155, 210), std::max(1, thick / 2), cv::LINE_AA);
        }
        if (distorted) cv::remap(ideal.clone(), ideal, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
        cv::Mat small;
        cv::resize(ideal, small, cv::Size(k.width, k.height), 0, 0, cv::INTER_AREA);
        // Floats from here until the noise is in, so light and blur are not rounded or clipped at
        // each step.
        small.convertTo(small, CV_32FC3);
        small = small.mul(shading3);
        if (t.blurPixels > 0) {
            // Along the marker's movement on the picture between this frame and the next.
            CameraAt next = Pose(t, i + 0.5, tremor);
            cv::Point2d d = Project(kFrame, next, {0, 0, 0}) - Project(kFrame, cam, {0, 0, 0});
            double n = std::max(1e-9, std::hypot(d.x, d.y));
            // The low bit makes the size odd, 4 becoming 5, so the kernel has a middle pixel.
            int size = int(std::ceil(t.blurPixels)) | 1;
            cv::Mat kernel = cv::Mat::zeros(size, size, CV_32FC1);
            cv::Point2d c(size / 2.0, size / 2.0), u = d / n * (t.blurPixels / 2);
            cv::line(kernel, c - u, c + u, cv::Scalar(1), 1, cv::LINE_AA, 0);
            // Weights that sum to one keep the brightness unchanged.
            kernel /= cv::sum(kernel)[0];
            cv::filter2D(small, small, -1, kernel, {-1, -1}, 0, cv::BORDER_REFLECT);
        }
        // Shot noise grows with the light, read noise does not.
        cv::Mat gauss(small.size(), CV_32FC3);
        noise.fill(gauss, cv::RNG::NORMAL, 0, 1);
        cv::Mat sigma;
        cv::sqrt(cv::max(small, 0.0) / 128.0, sigma);
        // With noise 2 the first term has a deviation of 2 at grey 128 and 1 at grey 32. Added
        // after the blur, so the grain stays sharp.
        small += gauss.mul(sigma * t.noise) + gauss * 0.5;
        cv::Mat bgr;
        small.convertTo(bgr, CV_8UC3);
        if (t.jpegQuality > 0) {
            std::vector<uchar> bytes;
            cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, t.jpegQuality});
            bgr = cv::imdecode(bytes, cv::IMREAD_COLOR);
        }
        Frame f;
        cv::Mat grey, rgb;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        f.image.width = k.width;
        f.image.height = k.height;
        // Copies the whole buffer, which relies on the freshly converted image having no gaps
        // between rows.
        f.image.grey.assign(grey.datastart, grey.dataend);
        f.image.rgb.assign(rgb.datastart, rgb.dataend);
        f.truth = ToPose(cam);
        cv::Vec3d rvec;
        cv::Rodrigues(cam.rotation, rvec);
        // From top left clockwise, around the marker origin: they match the picture when the first
        // square is centred at x = y = 0.
        std::vector<cv::Point3d> corners = {{-half, half, 0}, {half, half, 0}, {half, -half, 0}, {-half, -half, 0}};
        std::vector<cv::Point2d> image;
        // Uses the final picture's scale and the lens distortion, so the corners fit the delivered
        // image, not the supersampled one.
        cv::projectPoints(corners, rvec, cam.translation, kFrame, cv::Mat(k.distortion), image);
        for (int c = 0; c < 4; ++c) {
            f.corners[size_t(2 * c)] = image[size_t(c)].x;
            f.corners[size_t(2 * c + 1)] = image[size_t(c)].y;
        }
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace Footage
