/*
 * Box arithmetic on a centre and half extents; corners are computed on demand, and growing a box
 * goes back through SetMinMax.
 */
#pragma once
#include "platform/math/Vector3.h"

// Axis-aligned box by centre and half extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // Takes the full size and stores half of it: a size of 2 gives extents of 1.
    constexpr Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& mn, const Vector3& mx) {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    // Points on a face count as inside.
    bool Contains(const Vector3& p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    Vector3 ClosestPoint(const Vector3& p) const {
        Vector3 a = min(), b = max();
        auto c = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
        return {c(p.x, a.x, b.x), c(p.y, a.y, b.y), c(p.z, a.z, b.z)};
    }
    // A box of zero size is still a point and stays in the result, so gathering points has to
    // start from the first one.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
    }
    // Boxes that merely touch count as intersecting.
    bool Intersects(const Bounds& b) const {
        Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};
