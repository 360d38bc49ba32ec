#include "artracker/ArucoMarkerDetector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "artracker/CvPose.h"
#include "platform/ar/MarkerTracking.h"

namespace {

float Sample(const cv::Mat& grey, float x, float y) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= grey.cols || y0 + 1 >= grey.rows) return -1;
    float fx = x - x0, fy = y - y0;
    const std::uint8_t* r0 = grey.ptr<std::uint8_t>(y0);
    const std::uint8_t* r1 = grey.ptr<std::uint8_t>(y0 + 1);
    return (r0[x0] * (1 - fx) + r0[x0 + 1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x0 + 1] * fx) * fy;
}

// The strongest black-to-white step across the edge at `p`, as an offset along `n`.
bool EdgeOffset(const cv::Mat& grey, cv::Point2f p, cv::Point2f n, float& offset) {
    constexpr int kReach = 8;
    float profile[2 * kReach + 3];
    for (int k = 0; k < 2 * kReach + 3; ++k) {
        cv::Point2f q = p + n * float(k - kReach - 1);
        profile[k] = Sample(grey, q.x, q.y);
        if (profile[k] < 0) return false;
    }
    int best = -1;
    float bestStep = 0, steps[2 * kReach + 3] = {};
    for (int k = 1; k < 2 * kReach + 2; ++k) {
        steps[k] = profile[k + 1] - profile[k - 1];
        if (steps[k] > bestStep) bestStep = steps[k], best = k;
    }
    if (best < 2 || best > 2 * kReach || bestStep < 20) return false;
    float a = steps[best - 1], b = steps[best], c = steps[best + 1];
    float d = a - 2 * b + c;
    float sub = std::fabs(d) > 1e-6f ? 0.5f * (a - c) / d : 0;
    offset = float(best - kReach - 1) + std::clamp(sub, -0.5f, 0.5f);
    return true;
}

// Corners from lines fitted to the middle of each edge: a corner that is
// covered or rounded off does not pull its own estimate.
void RefineByEdges(const cv::Mat& grey, std::vector<cv::Point2f>& corners) {
    cv::Vec4f lines[4];
    for (int e = 0; e < 4; ++e) {
        cv::Point2f a = corners[e], b = corners[(e + 1) % 4];
        cv::Point2f d = b - a;
        float length = float(cv::norm(d));
        if (length < 12) return;
        d /= length;
        // Corners run clockwise on screen, so the left normal points out of the black square.
        cv::Point2f n(d.y, -d.x);
        std::vector<cv::Point2f> points;
        int samples = std::clamp(int(length / 3), 6, 60);
        for (int i = 0; i < samples; ++i) {
            float t = 0.2f + 0.6f * (i + 0.5f) / samples;
            cv::Point2f p = a + (b - a) * t;
            float offset;
            if (EdgeOffset(grey, p, n, offset)) points.push_back(p + n * offset);
        }
        if (points.size() < 5) return;
        cv::fitLine(points, lines[e], cv::DIST_HUBER, 0, 0.01, 0.01);
    }
    std::vector<cv::Point2f> refined(4);
    for (int c = 0; c < 4; ++c) {
        const cv::Vec4f& l1 = lines[(c + 3) % 4];  // the edge that ends in corner c
        const cv::Vec4f& l2 = lines[c];            // the edge that starts there
        float det = l1[0] * l2[1] - l1[1] * l2[0];
        if (std::fabs(det) < 1e-4f) return;
        float t = ((l2[2] - l1[2]) * l2[1] - (l2[3] - l1[3]) * l2[0]) / det;
        refined[c] = {l1[2] + l1[0] * t, l1[3] + l1[1] * t};
        if (cv::norm(refined[c] - corners[c]) > 0.25 * cv::norm(corners[c] - corners[(c + 2) % 4])) return;
    }
    corners = refined;
}

}  // namespace

struct ArucoMarkerDetector::Impl {
    cv::Ptr<cv::aruco::Dictionary> dictionary;
    cv::Ptr<cv::aruco::DetectorParameters> params;
    struct Seen {
        std::vector<cv::Point2f> corners;
        int framesAgo = 0;
    };
    std::map<int, Seen> recent;  // markers of the last frames, by id

    // Markers seen lately but missed by the half-size search, looked for at
    // full size around where they were: a far marker is too small at half size.
    void SearchNearLast(const cv::Mat& grey, std::vector<std::vector<cv::Point2f>>& corners, std::vector<int>& ids);
};

void ArucoMarkerDetector::Impl::SearchNearLast(const cv::Mat& grey, std::vector<std::vector<cv::Point2f>>& corners,
                                               std::vector<int>& ids) {
    for (auto& [id, seen] : recent) {
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        cv::Rect box = cv::boundingRect(seen.corners);
        int margin = std::max({box.width, box.height, 24});
        box = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
              cv::Rect(0, 0, grey.cols, grey.rows);
        if (box.area() <= 0 || size_t(box.area()) > grey.total() / 4) continue;
        std::vector<std::vector<cv::Point2f>> found, rejected;
        std::vector<int> foundIds;
        cv::aruco::detectMarkers(grey(box), dictionary, found, foundIds, params, rejected);
        for (size_t i = 0; i < foundIds.size(); ++i) {
            if (foundIds[i] != id) continue;
            for (auto& c : found[i])
                c += cv::Point2f(float(box.x), float(box.y));
            corners.push_back(found[i]);
            ids.push_back(id);
            break;
        }
    }
}

ArucoMarkerDetector::ArucoMarkerDetector(int dictionary) : _impl(new Impl) {
    _impl->dictionary = cv::aruco::getPredefinedDictionary(dictionary);
    _impl->params = cv::aruco::DetectorParameters::create();
    _impl->params->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
}

ArucoMarkerDetector::~ArucoMarkerDetector() {
    delete _impl;
}

std::vector<MarkerObservation> ArucoMarkerDetector::Detect(const ArFrame& frame, const CameraIntrinsics& k,
                                                           const SizeOf& sizeOf) {
    std::vector<MarkerObservation> out;
    if (frame.Empty()) return out;
    cv::Mat grey(frame.height, frame.width, CV_8UC1, const_cast<std::uint8_t*>(frame.grey.data()));
    std::vector<std::vector<cv::Point2f>> corners, rejected;
    std::vector<int> ids;
    // Large frames are searched at half size; the edge fit below brings the
    // corners back to full-resolution accuracy.
    bool half = frame.width > kHalfSizeAbove;
    try {
        if (half) {
            cv::Mat small;
            cv::resize(grey, small, cv::Size(frame.width / 2, frame.height / 2), 0, 0, cv::INTER_AREA);
            cv::aruco::detectMarkers(small, _impl->dictionary, corners, ids, _impl->params, rejected);
            for (auto& quad : corners)
                for (auto& c : quad)
                    c = c * 2.0f + cv::Point2f(0.5f, 0.5f);
            _impl->SearchNearLast(grey, corners, ids);
        } else {
            cv::aruco::detectMarkers(grey, _impl->dictionary, corners, ids, _impl->params, rejected);
        }
    } catch (const cv::Exception&) {
        return out;
    }
    for (auto it = _impl->recent.begin(); it != _impl->recent.end();)
        it = ++it->second.framesAgo > kSearchNearLastFrames ? _impl->recent.erase(it) : it;
    cv::Mat camera = CvPose::CameraMatrix(k), distortion = CvPose::Distortion(k);
    for (size_t i = 0; i < ids.size(); ++i) {
        for (int pass = 0; pass < 2; ++pass)
            RefineByEdges(grey, corners[i]);
        _impl->recent[ids[i]] = {corners[i], 0};
        MarkerObservation o;
        o.id = ids[i];
        for (int c = 0; c < 4; ++c)
            o.corners[c] = {corners[i][c].x, corners[i][c].y};
        double size = sizeOf ? sizeOf(o.id) : 0;
        if (size > 0) CvPose::Solve(corners[i], size, camera, distortion, o);
        out.push_back(o);
    }
    return out;
}

namespace {
// Programs linking this library directly get their detector here. A program
// that loads it at run time has already set a factory (the one loading it).
const bool g_registered = [] {
    if (MarkerTracking::detectorFactory()) return false;
    MarkerTracking::detectorFactory() = [](std::string&) { return std::make_unique<ArucoMarkerDetector>(); };
    return true;
}();
}  // namespace
