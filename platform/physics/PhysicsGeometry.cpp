/*
 * Answers overlap, distance and ray questions for boxes, spheres and capsules already placed in
 * world space. Overlap picks its test by shape pair: separating axes for two boxes, otherwise the
 * squared distance between the cores (segment or box) compared with the radii. Raycast picks a
 * routine by shape kind and applies the distance limit to its result. Aabb and RayHitsAabb give
 * callers a cheap first test before the exact ones. Nothing is stored between calls, so no call
 * depends on an earlier one. Box axes must be unit length and perpendicular, since coordinates are
 * taken by plain dot products.
 */
#include "platform/physics/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Overlap rule for rounded shapes by the squared distance between their cores.
bool RoundedOverlap(float distanceSq, float radiusSum, float tolerance) {
    if (distanceSq <= 0) return true;
    float reach = radiusSum - tolerance;
    // The sign check keeps a negative reach from turning into a positive limit when squared. With
    // radii adding up to 1 and a tolerance of 1e-4 the reach is 0.9999, so cores exactly 1 apart
    // do not overlap.
    return reach > 0 && distanceSq < reach * reach;
}

// Squared distance from the box (half extents e, centred at the origin) to a point in its own frame.
float LocalPointDistanceSq(const float p[3], const float e[3]) {
    // A coordinate between -e and e adds nothing, so a point inside the box or on its surface
    // gives exactly 0.
    float sq = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] > e[i])
            sq += (p[i] - e[i]) * (p[i] - e[i]);
        else if (p[i] < -e[i])
            sq += (p[i] + e[i]) * (p[i] + e[i]);
    }
    return sq;
}
}  // namespace

void PhysicsGeometry::Aabb(const PhysicsShape& s, Vector3& min, Vector3& max) {
    if (s.isBox()) {
        // Along world axis k each box axis reaches its half extent times the size of its k
        // component, and the sum is the farthest corner. A cube of half extent 1 turned 45 degrees
        // about y gets 0.707 + 0.707, about 1.414, on x and z.
        Vector3 ext;
        for (int k = 0; k < 3; ++k)
            ext[k] = std::fabs(s.axes[0][k]) * s.halfExtents.x + std::fabs(s.axes[1][k]) * s.halfExtents.y +
                     std::fabs(s.axes[2][k]) * s.halfExtents.z;
        min = s.center - ext;
        max = s.center + ext;
        return;
    }
    // Any shape that is not a box is bounded from point0, point1 and radius, so a sphere needs
    // both points filled in too, as it does in Overlap.
    Vector3 r{s.radius, s.radius, s.radius};
    min = Vector3::Min(s.point0, s.point1) - r;
    max = Vector3::Max(s.point0, s.point1) + r;
}

bool PhysicsGeometry::Overlap(const PhysicsShape& a, const PhysicsShape& b, float tolerance) {
    if (a.isBox() && b.isBox()) return BoxesOverlap(a, b, tolerance);
    // The box is its own core and has no radius, so only the other shape's radius counts.
    if (a.isBox()) return RoundedOverlap(SegmentBoxDistanceSq(b.point0, b.point1, a), b.radius, tolerance);
    if (b.isBox()) return RoundedOverlap(SegmentBoxDistanceSq(a.point0, a.point1, b), a.radius, tolerance);
    return RoundedOverlap(SegmentSegmentDistanceSq(a.point0, a.point1, b.point0, b.point1), a.radius + b.radius,
                          tolerance);
}

// ---------------------------------------------------------------- distances

float PhysicsGeometry::PointSegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len = ab.sqrMagnitude();
    // Clamping keeps the closest point between the ends; a zero-length segment takes t = 0 and
    // measures to a.
    float t = len > 0 ? Clamp01(Vector3::Dot(p - a, ab) / len) : 0;
    return (a + ab * t - p).sqrMagnitude();
}

// Minimises the distance between p0 + d1 * s and q0 + d2 * t with s and t both in 0..1. Segments
// no longer than about 1e-6 count as points, which avoids dividing by a near-zero a or e and lets
// equal end points through.
float PhysicsGeometry::SegmentSegmentDistanceSq(const Vector3& p0, const Vector3& p1, const Vector3& q0,
                                                const Vector3& q1) {
    const float eps = 1e-12f;
    Vector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) return r.sqrMagnitude();
    if (a <= eps) {
        t = Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            // This equals a * e times the squared sine of the angle between the segments, so
            // comparing it with a * e makes the parallel test independent of their lengths.
            float denom = a * e - b * b;
            // Parallel segments: any s works, the clamping below finds the distance.
            s = denom > 1e-7f * a * e ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            // Once t is clamped, the s found for the free t no longer fits and is solved again for
            // that end of q. For p from (0,0,0) to (4,0,0) and q from (1,1,0) to (1,3,0), t comes
            // out as -0.5 and becomes 0, and s = 4/16 = 0.25 gives a squared distance of 1.
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).sqrMagnitude();
}

float PhysicsGeometry::PointBoxDistanceSq(const Vector3& p, const PhysicsShape& box) {
    Vector3 d = p - box.center;
    float local[3] = {Vector3::Dot(d, box.axes[0]), Vector3::Dot(d, box.axes[1]), Vector3::Dot(d, box.axes[2])};
    float e[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    return LocalPointDistanceSq(local, e);
}

// The squared distance along the segment is a convex piecewise quadratic whose
// pieces change where a coordinate crosses a face plane of the box; minimising
// each piece exactly gives the exact distance.
float PhysicsGeometry::SegmentBoxDistanceSq(const Vector3& p0, const Vector3& p1, const PhysicsShape& box) {
    Vector3 rel = p0 - box.center, seg = p1 - p0;
    float a[3], d[3], e[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        // From here the segment is a + d * t in the box's own frame, where each coordinate can be
        // handled separately.
        a[i] = Vector3::Dot(rel, box.axes[i]);
        d[i] = Vector3::Dot(seg, box.axes[i]);
    }
    auto distanceAt = [&](float t) {
        float p[3] = {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
        return LocalPointDistanceSq(p, e);
    };

    float breaks[8];
    int n = 0;
    breaks[n++] = 0;
    breaks[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        // A coordinate that never changes crosses no face plane, and its zero d must not be
        // divided by.
        if (d[i] == 0) continue;
        for (float bound : {-e[i], e[i]}) {
            float t = (bound - a[i]) / d[i];
            if (t > 0 && t < 1) breaks[n++] = t;
        }
    }
    // At most eight: insertion sort (gcc 12 warns falsely about std::sort's paths for long arrays here).
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && breaks[k] < breaks[k - 1]; --k) std::swap(breaks[k], breaks[k - 1]);

    float best = std::min(distanceAt(0), distanceAt(1));
    // No squared distance is below zero, so the search stops once the segment is known to touch
    // the box.
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        float t0 = breaks[k], t1 = breaks[k + 1];
        if (t1 <= t0) continue;
        // No coordinate crosses a face plane inside a piece, so the side seen at its midpoint
        // holds for the whole piece.
        float mid = (t0 + t1) * 0.5f;
        float qa = 0, qb = 0;  // f(t) = qa t^2 + qb t + const on this piece
        for (int i = 0; i < 3; ++i) {
            float x = a[i] + d[i] * mid;
            float offset;
            if (x > e[i])
                offset = a[i] - e[i];
            else if (x < -e[i])
                offset = a[i] + e[i];
            else
                continue;
            qa += d[i] * d[i];
            qb += 2 * offset * d[i];
        }
        // The parabola's lowest point may lie outside the piece, hence the clamp; with qa = 0 the
        // distance is constant and any t will do. For half extents 1 and a segment from (-3,2,0)
        // to (3,2,0), the first piece ends at t = 1/3 with qa = 36 and qb = -24, so its minimum is
        // at 1/3 with a squared distance of 1.
        float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : mid;
        best = std::min(best, distanceAt(t));
    }
    return best;
}

// Separating axes: 3 face normals of each box and the 9 edge cross products.
// An axis separates unless the boxes overlap along it by more than the
// tolerance (scaled by the length of an unnormalised cross-product axis).
bool PhysicsGeometry::BoxesOverlap(const PhysicsShape& a, const PhysicsShape& b, float tolerance) {
    const float parallelEps = 1e-6f;  // keeps near-parallel edge axes from separating by rounding
    float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(R[i][j]) + parallelEps;
        }
    // The centre offset is expressed in a's frame, so the tests below need only t, R and the half
    // extents.
    Vector3 d = b.center - a.center;
    float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]), Vector3::Dot(d, a.axes[2])};

    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        // The left side is the depth of overlap along this axis. Two aligned cubes of half extent
        // 0.5 with centres 1 apart give about 1.5e-6, all of it from parallelEps, so the tolerance
        // has to be larger than that padding for touching faces to separate.
        if (ra + rb - std::fabs(t[i]) <= tolerance) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float rb = eb[j];
        float proj = std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]);
        if (ra + rb - proj <= tolerance) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float proj = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            // This is the sine of the angle between the two edges, which is the length of their
            // cross product. Rounding can push the square of R above 1, and the max keeps the root
            // from becoming NaN.
            float len = std::sqrt(std::max(0.0f, 1 - R[i][j] * R[i][j]));
            if (ra + rb - proj <= tolerance * len) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- rays

bool PhysicsGeometry::Raycast(const Vector3& origin, const Vector3& direction, const PhysicsShape& s,
                              float maxDistance, float& distance, Vector3& normal) {
    // Written as a negation so that a NaN limit is rejected along with negative ones.
    if (!(maxDistance >= 0)) return false;
    bool hit;
    switch (s.kind) {
        case PhysicsShape::Kind::Box:
            hit = RaycastBox(origin, direction, s, distance, normal);
            break;
        case PhysicsShape::Kind::Sphere:
            hit = RaycastSphere(origin, direction, s.center, s.radius, distance, normal);
            break;
        default:
            hit = RaycastCapsule(origin, direction, s, distance, normal);
            break;
    }
    // The routines ignore the limit, so distance and normal may have been written even when this
    // returns false; they have meaning only on true.
    return hit && distance <= maxDistance;
}

bool PhysicsGeometry::RayHitsAabb(const Vector3& origin, const Vector3& direction, const Vector3& min,
                                  const Vector3& max, float maxDistance) {
    // Starting the interval at 0 rejects boxes behind the origin and accepts an origin inside the
    // box.
    float tEnter = 0, tExit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(direction[i]) < 1e-12f) {
            if (origin[i] < min[i] || origin[i] > max[i]) return false;
            continue;
        }
        float inv = 1 / direction[i];
        float t1 = (min[i] - origin[i]) * inv, t2 = (max[i] - origin[i]) * inv;
        // A ray running towards smaller coordinates meets the max face first. From 5 with
        // direction -1 and a slab of 1..2, the values 4 and 3 are swapped to 3 and 4.
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    return true;
}

bool PhysicsGeometry::RaycastBox(const Vector3& origin, const Vector3& direction, const PhysicsShape& box,
                                 float& distance, Vector3& normal) {
    Vector3 rel = origin - box.center;
    // Unlike in RayHitsAabb the interval is unbounded at first, so a negative tEnter can reveal an
    // origin inside the box.
    float tEnter = -std::numeric_limits<float>::infinity(), tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        float o = Vector3::Dot(rel, box.axes[i]), d = Vector3::Dot(direction, box.axes[i]);
        float e = box.halfExtents[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < -e || o > e) return false;
            continue;
        }
        float t1 = (-e - o) / d, t2 = (e - o) / d;
        float sign = -1;  // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The last slab to be entered decides the face that is hit; on an exact tie the lower axis
        // keeps it.
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (tExit < 0) return false;
    if (enterAxis < 0 || tEnter <= 0) {
        distance = 0;
        normal = -direction;
        return true;
    }
    distance = tEnter;
    normal = box.axes[enterAxis] * enterSign;
    return true;
}

// Solves t * t + 2 * b * t + c = 0 for a unit direction. With the centre 5 ahead and radius 1, b =
// -5, c = 24 and disc = 1, so the hit is at distance 4.
bool PhysicsGeometry::RaycastSphere(const Vector3& origin, const Vector3& direction, const Vector3& center,
                                    float radius, float& distance, Vector3& normal) {
    Vector3 m = origin - center;
    float b = Vector3::Dot(m, direction);
    float c = m.sqrMagnitude() - radius * radius;
    if (c <= 0) {
        distance = 0;
        normal = -direction;
        return true;
    }
    // The origin is outside by now, so a ray pointing away from the centre cannot reach the
    // sphere.
    if (b > 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    distance = std::max(0.0f, -b - std::sqrt(disc));
    Vector3 n = (origin + direction * distance - center).normalized();
    normal = n.sqrMagnitude() > 0 ? n : -direction;
    return true;
}

bool PhysicsGeometry::RaycastCapsule(const Vector3& origin, const Vector3& direction, const PhysicsShape& capsule,
                                     float& distance, Vector3& normal) {
    const Vector3 &p0 = capsule.point0, &p1 = capsule.point1;
    float r = capsule.radius;
    if (PointSegmentDistanceSq(origin, p0, p1) <= r * r) {
        distance = 0;
        normal = -direction;
        return true;
    }
    // The capsule is the union of its end spheres and its side: the first entry is the nearest of theirs.
    bool hit = false;
    float t;
    Vector3 n;
    for (const Vector3* end : {&p0, &p1})
        if (RaycastSphere(origin, direction, *end, r, t, n) && (!hit || t < distance)) {
            hit = true;
            distance = t;
            normal = n;
        }
    Vector3 axis = p1 - p0;
    float length = axis.magnitude();
    if (length < 1e-7f) return hit;
    Vector3 a = axis / length;
    Vector3 m = origin - p0;
    float md = Vector3::Dot(m, a), dd = Vector3::Dot(direction, a);
    // Removing the part along the axis reduces the side to a circle of radius r in the plane
    // across it. dp is not unit length, so qa stays in the quadratic.
    Vector3 mp = m - a * md, dp = direction - a * dd;
    float qa = dp.sqrMagnitude(), qb = Vector3::Dot(mp, dp), qc = mp.sqrMagnitude() - r * r;
    if (qa < 1e-12f) return hit;  // parallel to the axis: only the ends can be hit
    float disc = qb * qb - qa * qc;
    if (disc < 0) return hit;
    t = (-qb - std::sqrt(disc)) / qa;
    // A negative root means the side was entered behind the origin, or the origin lies within the
    // endless cylinder beyond an end; the end spheres have covered what can still be hit.
    if (t < 0) return hit;
    // The position along the axis must lie between the ends, as the quadratic treats the cylinder
    // as endless. For a capsule from (0,0,0) to (0,2,0) with radius 0.5 and a ray from (3,1,0)
    // along -x, t = 2.5 and s = 1, a valid side hit.
    float s = md + t * dd;
    if (s < 0 || s > length || (hit && t >= distance)) return hit;
    distance = t;
    Vector3 radial = (mp + dp * t).normalized();
    normal = radial.sqrMagnitude() > 0 ? radial : -direction;
    return true;
}
