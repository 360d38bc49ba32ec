#include "artracker/ArucoMarkerDetector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "artracker/CvPose.h"
#include "platform/ar/MarkerTracking.h"
#include "platform/system/ReachProbe.h"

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

    struct Placed {
        int sheet;  // the marker whose pose it gives
        BoardSquare square;
    };
    std::map<int, Placed> squares;  // every square printed beside a sheet's marker, by id

    using Points = ArucoMarkerDetector::Points;
    struct Carried {
        Points points;
        double seen = 0;  // frame time the sheet was last found
    };
    std::map<int, Carried> carried;  // sheets followed by optical flow while out of sight
    cv::Mat previous;                // the last frame, for the flow
    long long frames = 0;

    // Markers seen lately but missed by the half-size search, looked for at
    // full size around where they were: a far marker is too small at half size.
    void SearchNearLast(const cv::Mat& grey, std::vector<std::vector<cv::Point2f>>& corners, std::vector<int>& ids);
    // The sheets not found in this frame whose corners the flow still follows.
    void Follow(const cv::Mat& grey, double time, std::map<int, Points>& sheets);
};

namespace {
// The pose from a sheet's squares; a square a finger bends (its corners off
// the others' fit) is left out.
bool SolveDroppingWorst(ArucoMarkerDetector::Points p, const cv::Mat& camera, const cv::Mat& distortion,
                        MarkerObservation& o) {
    for (;;) {
        if (!CvPose::SolvePlanar(p.object, p.image, camera, distortion, o)) return false;
        if (p.image.size() <= 4 || o.reprojectionError < 1.0f) return true;
        cv::Vec3d rvec, tvec;
        CvPose::ToVectors(o.pose, rvec, tvec);
        std::vector<cv::Point2f> projected;
        cv::projectPoints(p.object, rvec, tvec, camera, distortion, projected);
        size_t worst = 0;
        double worstError = -1;
        for (size_t i = 0; i + 3 < p.image.size(); i += 4) {
            double e = 0;
            for (size_t c = i; c < i + 4; ++c)
                e += cv::norm(projected[c] - p.image[c]);
            if (e > worstError) worstError = e, worst = i;
        }
        p.object.erase(p.object.begin() + long(worst), p.object.begin() + long(worst) + 4);
        p.image.erase(p.image.begin() + long(worst), p.image.begin() + long(worst) + 4);
        o.squaresSeen = int(p.image.size() / 4);
    }
}
}  // namespace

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

void ArucoMarkerDetector::Impl::Follow(const cv::Mat& grey, double time, std::map<int, Points>& sheets) {
    for (auto it = carried.begin(); it != carried.end();) {
        Carried& c = it->second;
        bool keep = time - c.seen <= kFollowSeconds && time >= c.seen;
        if (keep && !sheets.count(it->first)) {
            keep = false;
            if (previous.size() == grey.size()) {
                std::vector<cv::Point2f> next, back;
                std::vector<uchar> status, backStatus;
                std::vector<float> error;
                const cv::Size window(15, 15);
                cv::calcOpticalFlowPyrLK(previous, grey, c.points.image, next, status, error, window, 3);
                cv::calcOpticalFlowPyrLK(grey, previous, next, back, backStatus, error, window, 3);
                // Points the flow cannot follow back to where they came from are dropped.
                Points followed;
                for (size_t i = 0; i < next.size(); ++i)
                    if (status[i] && backStatus[i] && cv::norm(back[i] - c.points.image[i]) < 0.5) {
                        followed.object.push_back(c.points.object[i]);
                        followed.image.push_back(next[i]);
                    }
                followed.squares = 0;
                if (followed.image.size() >= 4) {
                    c.points = followed;
                    sheets[it->first] = followed;
                    keep = true;
                }
            }
        }
        it = keep ? std::next(it) : carried.erase(it);
    }
}

std::vector<MarkerObservation> ArucoMarkerDetector::Detect(const ArFrame& frame, const CameraIntrinsics& k,
                                                           const SizeOf& sizeOf) {
    std::vector<MarkerObservation> out;
    if (frame.Empty()) return out;
    SKARVO_REACHED("ArucoMarkerDetector");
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
    // Frames that carry no time are taken at a camera's usual 30 per second.
    const double time = frame.time >= 0 ? frame.time : double(_impl->frames) / 30.0;
    ++_impl->frames;

    std::map<int, Impl::Points> sheets;
    std::vector<int> sizeless;
    for (size_t i = 0; i < ids.size(); ++i) {
        for (int pass = 0; pass < 2; ++pass)
            RefineByEdges(grey, corners[i]);
        _impl->recent[ids[i]] = {corners[i], 0};
        auto placed = _impl->squares.find(ids[i]);
        int sheet = placed != _impl->squares.end() ? placed->second.sheet : ids[i];
        double size = placed != _impl->squares.end() ? placed->second.square.size : (sizeOf ? sizeOf(ids[i]) : 0);
        if (size <= 0 || (sizeOf ? sizeOf(sheet) : 0) <= 0) {
            if (placed == _impl->squares.end()) sizeless.push_back(int(i));
            continue;
        }
        Impl::Points& p = sheets[sheet];
        cv::Point3f offset = placed != _impl->squares.end()
                                 ? cv::Point3f(placed->second.square.x, placed->second.square.y, 0)
                                 : cv::Point3f(0, 0, 0);
        for (const cv::Point3f& c : CvPose::MarkerCorners(size))
            p.object.push_back(c + offset);
        p.image.insert(p.image.end(), corners[i].begin(), corners[i].end());
        if (placed == _impl->squares.end()) p.sheetCorners = corners[i];
        ++p.squares;
    }
    // Beside its sheet's marker a square too small on the picture adds more
    // corner noise than it adds corners.
    for (auto& [sheet, p] : sheets) {
        if (p.sheetCorners.empty() || p.squares == 1) continue;
        Impl::Points kept;
        kept.sheetCorners = p.sheetCorners;
        for (size_t i = 0; i < p.image.size(); i += 4) {
            bool own = p.image[i] == p.sheetCorners[0];
            if (!own && cv::norm(p.image[i + 1] - p.image[i]) < kMinBoardSquarePixels) continue;
            kept.object.insert(kept.object.end(), p.object.begin() + long(i), p.object.begin() + long(i) + 4);
            kept.image.insert(kept.image.end(), p.image.begin() + long(i), p.image.begin() + long(i) + 4);
            ++kept.squares;
        }
        p = kept;
    }
    for (auto& [sheet, p] : sheets)
        _impl->carried[sheet] = {p, time};
    _impl->Follow(grey, time, sheets);
    if (_impl->carried.empty())
        _impl->previous.release();
    else
        grey.copyTo(_impl->previous);

    cv::Mat camera = CvPose::CameraMatrix(k), distortion = CvPose::Distortion(k);
    for (const auto& [sheet, p] : sheets) {
        MarkerObservation o;
        o.id = sheet;
        o.squaresSeen = p.squares;
        o.flowed = p.squares == 0;
        const double size = sizeOf ? sizeOf(sheet) : 0;
        if (size <= 0) continue;
        bool solved = p.squares == 1 && !p.sheetCorners.empty()
                          ? CvPose::Solve(p.sheetCorners, size, camera, distortion, o)
                          : SolveDroppingWorst(p, camera, distortion, o);
        if (!solved) continue;
        std::vector<cv::Point2f> quad = p.sheetCorners;
        if (quad.empty()) {
            cv::Vec3d rvec, tvec;
            CvPose::ToVectors(o.pose, rvec, tvec);
            cv::projectPoints(CvPose::MarkerCorners(size), rvec, tvec, camera, distortion, quad);
        }
        for (int c = 0; c < 4; ++c)
            o.corners[size_t(c)] = {quad[size_t(c)].x, quad[size_t(c)].y};
        // Corners that fit no square (a quad merged with its surroundings) give no pose.
        if (o.reprojectionError > std::max(1.0, kMaxFitErrorPerPixel * cv::norm(quad[1] - quad[0]))) continue;
        out.push_back(o);
    }
    for (int i : sizeless) {
        MarkerObservation o;
        o.id = ids[size_t(i)];
        for (int c = 0; c < 4; ++c)
            o.corners[size_t(c)] = {corners[size_t(i)][size_t(c)].x, corners[size_t(i)][size_t(c)].y};
        out.push_back(o);
    }
    return out;
}

void ArucoMarkerDetector::SetBoard(int id, const std::vector<BoardSquare>& squares) {
    for (auto it = _impl->squares.begin(); it != _impl->squares.end();)
        it = it->second.sheet == id ? _impl->squares.erase(it) : std::next(it);
    for (const BoardSquare& q : squares)
        if (q.markerId != id && q.size > 0) _impl->squares[q.markerId] = {id, q};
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
