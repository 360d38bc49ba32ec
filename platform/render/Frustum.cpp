/*
 * Derives six clip planes from a view-projection matrix and tests centre-and-extents boxes against
 * them.
 */
#include "platform/render/Frustum.h"

#include <cmath>

Frustum::Frustum(const Matrix4x4& m) {
    auto row = [&](int r) { return Vector4(m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](const Vector4& a, const Vector4& b, float s) {
        return Vector4(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s);
    };
    // In clip space a visible point has -w <= x <= w, and likewise for y and z. Row 3 plus row 0
    // gives w + x >= 0, row 3 minus row 0 gives w - x >= 0.
    _planes[0] = add(r3, r0, 1);
    _planes[1] = add(r3, r0, -1);
    _planes[2] = add(r3, r1, 1);
    _planes[3] = add(r3, r1, -1);
    _planes[4] = add(r3, r2, 1);
    _planes[5] = add(r3, r2, -1);
    _valid = true;
}

bool Frustum::Intersects(const Bounds& box) const {
    // A default-constructed frustum has no planes yet and culls nothing.
    if (!_valid) return true;
    const Vector3& c = box.center;
    const Vector3& e = box.extents;
    for (const Vector4& p : _planes) {
        // Distance of the centre against the box's projected radius on the normal.
        float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        // The planes are not normalised, but d and r share the same scale, so the sign holds: d =
        // -3 with r = 2 is outside, with r = 4 it is kept.
        if (d + r < 0) return false;
    }
    return true;
}
