#include "core/FurnitureFraming.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace StandardConfigurator {

namespace {

struct Corner {
    float r, u, f;  // along the view's axes, from the boxes' middle
};

// Offsets along one screen axis that keep every corner between the tangents lo and hi
// at distance d; empty (from > to) when none does.
void Window(const std::vector<Corner>& corners, float Corner::*axis, float lo, float hi, float d, float& from,
            float& to) {
    from = -Mathf::Infinity;
    to = Mathf::Infinity;
    for (const Corner& c : corners) {
        const float depth = c.f + d;
        from = std::max(from, c.*axis - hi * depth);
        to = std::min(to, c.*axis - lo * depth);
    }
}

// The offset in [from, to] that leaves as much room on both sides on the screen:
// moving aside, the near corners slide faster than the far ones.
float Centred(const std::vector<Corner>& corners, float Corner::*axis, float lo, float hi, float d, float from,
              float to) {
    auto balance = [&](float offset) {
        float least = Mathf::Infinity, most = -Mathf::Infinity;
        for (const Corner& c : corners) {
            const float t = (c.*axis - offset) / (c.f + d);
            least = std::min(least, t);
            most = std::max(most, t);
        }
        return (least - lo) - (hi - most);
    };
    // The balance falls as the offset grows.
    for (int i = 0; i < 40; ++i) {
        const float mid = (from + to) * 0.5f;
        if (balance(mid) > 0)
            from = mid;
        else
            to = mid;
    }
    return (from + to) * 0.5f;
}

}  // namespace

bool FurnitureFraming::Fit(const std::vector<Bounds>& boxes, const View& view, Vector3& eye, float& depth) {
    if (boxes.empty() || view.free.width <= 0 || view.free.height <= 0) return false;
    Bounds all = boxes.front();
    for (const Bounds& b : boxes)
        all.Encapsulate(b);
    const Vector3 middle = all.center;
    std::vector<Corner> corners;
    float nearest = Mathf::Infinity;
    for (const Bounds& b : boxes)
        for (int i = 0; i < 8; ++i) {
            const Vector3 p = b.center - middle +
                              Vector3(i & 1 ? b.extents.x : -b.extents.x, i & 2 ? b.extents.y : -b.extents.y,
                                      i & 4 ? b.extents.z : -b.extents.z);
            corners.push_back({Vector3::Dot(p, view.right), Vector3::Dot(p, view.up), Vector3::Dot(p, view.forward)});
            nearest = std::min(nearest, corners.back().f);
        }
    // The free part as tangents of the angles off the view axis.
    const float tv = std::tan(view.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float th = tv * view.aspect;
    const float left = (2 * view.free.xMin() - 1) * th, right = (2 * view.free.xMax() - 1) * th;
    const float bottom = (2 * view.free.yMin() - 1) * tv, top = (2 * view.free.yMax() - 1) * tv;

    // Farther away the window of offsets only widens, so the nearest fitting distance is found by halving.
    auto fits = [&](float d, float& a, float& b) {
        float a0, a1, b0, b1;
        Window(corners, &Corner::r, left, right, d, a0, a1);
        Window(corners, &Corner::u, bottom, top, d, b0, b1);
        a = (a0 + a1) * 0.5f;
        b = (b0 + b1) * 0.5f;
        return a0 <= a1 && b0 <= b1;
    };
    float lo = view.nearClip - nearest, hi = std::max(lo, 1.0f);
    float a = 0, b = 0;
    for (int i = 0; i < 40 && !fits(hi, a, b); ++i)
        hi *= 2;
    if (!fits(hi, a, b)) return false;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) * 0.5f;
        if (fits(mid, a, b))
            hi = mid;
        else
            lo = mid;
    }
    float a0, a1, b0, b1;
    Window(corners, &Corner::r, left, right, hi, a0, a1);
    Window(corners, &Corner::u, bottom, top, hi, b0, b1);
    a = Centred(corners, &Corner::r, left, right, hi, a0, a1);
    b = Centred(corners, &Corner::u, bottom, top, hi, b0, b1);
    eye = middle + view.right * a + view.up * b - view.forward * hi;
    depth = hi;
    return true;
}

}  // namespace StandardConfigurator
