/*
 * Checks the overlap and distance functions for boxes, spheres and capsules without a world or
 * colliders. A table of hand-placed pairs fixes the verdict near the limits, with touching counted
 * as no overlap. Random boxes then compare BoxesOverlap with a slow gap measurement built on
 * SegmentBoxDistanceSq, and that function is in turn checked against dense point samples along the
 * segment. The segment distances are finally checked on degenerate and parallel input with results
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsGeometry.h"

namespace {

// Depth below this does not count as overlap: boxes 0.00002 deep must be reported apart, while
// boxes 0.001 deep must overlap.
const float kTol = Physics::OverlapTolerance;

// The half extents of 0.5 give edges of length 1, so two unturned boxes share a face when their
// centres are 1 apart along an axis.
PhysicsShape UnitBox(Vector3 center = {}, Vector3 euler = {}) {
    return PhysicsShape::Box(center, {0.5f, 0.5f, 0.5f}, Quaternion::Euler(euler));
}

struct OverlapCase {
    const char* name;
    PhysicsShape a, b;
    bool overlap;
};

TEST(PhysicsGeometryTest, OverlapTableAcrossShapePairs) {
    // Many rows come in pairs just either side of a limit. A box turned 45 degrees reaches 0.707
    // along x, so at 1.2 its corner lies at 0.493, inside the face at 0.5, and at 1.25 it stops at
    // 0.543. The sphere at (0.8, 0.8) is 0.424 from the box edge, between the radii 0.4 and 0.45.
    // The diagonal capsule's core passes the edge at 0.354, between 0.2 and 0.4.
    const OverlapCase cases[] = {
        // box - box
        {"boxes apart", UnitBox(), UnitBox({1.5f, 0, 0}), false},
        {"boxes sharing a face", UnitBox(), UnitBox({1, 0, 0}), false},
        {"boxes 1 mm deep", UnitBox(), UnitBox({0.999f, 0, 0}), true},
        {"boxes within float noise of touching", UnitBox(), UnitBox({1 - 2e-5f, 0, 0}), false},
        {"box inside box", PhysicsShape::Box({}, {2, 2, 2}, {}), UnitBox({0.3f, 0.1f, 0}), true},
        {"turned box reaching in with a corner", UnitBox(), UnitBox({1.2f, 0, 0}, {0, 45, 0}), true},
        {"turned box corner short of the face", UnitBox(), UnitBox({1.25f, 0, 0}, {0, 45, 0}), false},
        {"edges pass without touching", UnitBox(), UnitBox({1.2f, 0.8f, 0}, {0, 30, 45}), false},
        {"edges crossing", UnitBox(), UnitBox({0.9f, 0.6f, 0}, {0, 30, 45}), true},
        {"thin slab through a box", PhysicsShape::Box({}, {2, 2, 0}, {}), UnitBox({0.5f, 0.5f, 0.2f}), true},
        // sphere - box
        {"sphere beyond a box edge", UnitBox(), PhysicsShape::Sphere({0.8f, 0.8f, 0}, 0.4f), false},
        {"sphere over a box edge", UnitBox(), PhysicsShape::Sphere({0.8f, 0.8f, 0}, 0.45f), true},
        {"sphere resting on a face", UnitBox(), PhysicsShape::Sphere({0, 1, 0}, 0.5f), false},
        {"sphere centre inside a box", UnitBox(), PhysicsShape::Sphere({0.1f, 0, 0}, 0.01f), true},
        {"sphere near a turned box's corner", UnitBox({}, {0, 45, 0}), PhysicsShape::Sphere({0.9f, 0, 0}, 0.15f), false},
        {"sphere on a turned box's corner", UnitBox({}, {0, 45, 0}), PhysicsShape::Sphere({0.9f, 0, 0}, 0.25f), true},
        // capsule - box
        {"capsule beside a turned box", UnitBox({}, {0, 45, 0}),
         PhysicsShape::Capsule({1, -2, 0}, {1, 2, 0}, 0.25f), false},
        {"capsule grazing a turned box's edge", UnitBox({}, {0, 45, 0}),
         PhysicsShape::Capsule({1, -2, 0}, {1, 2, 0}, 0.35f), true},
        {"thin capsule through a box, ends outside", UnitBox(), PhysicsShape::Capsule({-2, 0.1f, 0}, {2, 0.1f, 0}, 0.01f),
         true},
        {"capsule end short of a box", UnitBox(), PhysicsShape::Capsule({0, 0.65f, 0}, {0, 3, 0}, 0.1f), false},
        {"diagonal capsule past a box corner", UnitBox(),
         PhysicsShape::Capsule({1.5f, 0, 0.5f}, {0, 1.5f, 0.5f}, 0.2f), false},
        {"diagonal capsule over a box corner", UnitBox(),
         PhysicsShape::Capsule({1.5f, 0, 0.5f}, {0, 1.5f, 0.5f}, 0.4f), true},
        // rounded - rounded
        {"crossed capsules apart", PhysicsShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.2f),
         PhysicsShape::Capsule({0, 0.5f, -1}, {0, 0.5f, 1}, 0.2f), false},
        {"crossed capsules touching deep", PhysicsShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.3f),
         PhysicsShape::Capsule({0, 0.5f, -1}, {0, 0.5f, 1}, 0.3f), true},
        {"parallel capsules end to end", PhysicsShape::Capsule({0, 0, 0}, {1, 0, 0}, 0.2f),
         PhysicsShape::Capsule({1.5f, 0, 0}, {3, 0, 0}, 0.2f), false},
        {"parallel capsules side by side", PhysicsShape::Capsule({0, 0, 0}, {1, 0, 0}, 0.2f),
         PhysicsShape::Capsule({0.5f, 0.3f, 0}, {3, 0.3f, 0}, 0.2f), true},
        {"sphere beside a capsule's middle", PhysicsShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
         PhysicsShape::Sphere({0.9f, 0.5f, 0}, 0.3f), false},
        {"sphere at a capsule's middle", PhysicsShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
         PhysicsShape::Sphere({0.7f, 0.5f, 0}, 0.3f), true},
        {"spheres apart", PhysicsShape::Sphere({}, 1), PhysicsShape::Sphere({2.5f, 0, 0}, 1), false},
        {"spheres touching", PhysicsShape::Sphere({}, 1), PhysicsShape::Sphere({2, 0, 0}, 1), false},
        {"spheres overlapping", PhysicsShape::Sphere({}, 1), PhysicsShape::Sphere({1.9f, 0, 0}, 1), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(PhysicsGeometry::Overlap(c.a, c.b, kTol), c.overlap) << c.name;
        // Overlap must not depend on argument order, so mixed pairs such as sphere and box are
        // asked both ways.
        EXPECT_EQ(PhysicsGeometry::Overlap(c.b, c.a, kTol), c.overlap) << c.name << " (swapped)";
    }
}

// Distance between two boxes from first principles: the closest features are a
// vertex and a face or two edges, so the minimum over all edges of one box to
// the solid other box (both ways round) is the gap (0 when they meet).
float BruteBoxGap(const PhysicsShape& a, const PhysicsShape& b) {
    // Holds a squared distance until the return, which saves a root for every edge.
    float best = INFINITY;
    // One way round is not enough: a vertex of b over a face of a is only found when the edges
    // come from b and the solid is a.
    for (int side = 0; side < 2; ++side) {
        const PhysicsShape& p = side ? b : a;
        const PhysicsShape& o = side ? a : b;
        Vector3 v[8];
        // The bits of k choose the sign along the box's own axes: k = 5, binary 101, is the corner
        // at +x, -y, +z.
        for (int k = 0; k < 8; ++k) {
            v[k] = p.center;
            for (int i = 0; i < 3; ++i) v[k] += p.axes[i] * (p.halfExtents[i] * ((k >> i) & 1 ? 1.0f : -1.0f));
        }
        // Joins a corner whose bit i is clear to the one with that bit set, so the 12 edges come
        // up once each; corner 0 is joined to 1, 2 and 4.
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 3; ++i)
                if (!((k >> i) & 1)) best = std::min(best, PhysicsGeometry::SegmentBoxDistanceSq(v[k], v[k | (1 << i)], o));
    }
    return std::sqrt(best);
}

TEST(PhysicsGeometryTest, BoxSeparatingAxesAgreeWithBruteForce) {
    // The fixed seed repeats the same engine sequence on every run, so a failing case number can
    // be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-2, 2), ext(0.1f, 1.0f), angle(-180, 180);
    auto randomBox = [&](Vector3 center) {
        return PhysicsShape::Box(center, {ext(rng), ext(rng), ext(rng)},
                                 Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
    };
    // Count how many random pairs really reached each of the two checks below.
    int separated = 0, deep = 0;
    for (int n = 0; n < 4000; ++n) {
        PhysicsShape a = randomBox({});
        PhysicsShape b = randomBox({pos(rng), pos(rng), pos(rng)});
        float gap = BruteBoxGap(a, b);
        PhysicsShape shrunk = b;
        // Takes 1 cm off b on every side. If the smaller box still meets a, the real one is in
        // clearly deeper than the tolerance. The smallest random half extent is 0.1, so the result
        // stays positive.
        shrunk.halfExtents = b.halfExtents - Vector3{0.01f, 0.01f, 0.01f};
        // Pairs with a gap up to 0.001, or that meet only until b is shrunk, are left unjudged, as
        // rounding and tolerance may decide those either way.
        if (gap > 1e-3f) {
            ++separated;
            EXPECT_FALSE(PhysicsGeometry::BoxesOverlap(a, b, kTol)) << "case " << n << ", gap " << gap;
        } else if (BruteBoxGap(a, shrunk) == 0) {
            ++deep;
            EXPECT_TRUE(PhysicsGeometry::BoxesOverlap(a, b, kTol)) << "case " << n;
        }
    }
    // Without these lower limits the test could pass with nearly all pairs falling into the
    // unjudged band.
    EXPECT_GT(separated, 1000);
    EXPECT_GT(deep, 500);
}

TEST(PhysicsGeometryTest, SegmentBoxDistanceIsTheMinimumAlongTheSegment) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-2, 2), ext(0.05f, 1.0f), angle(-180, 180);
    // The segment is cut into 4000 steps, so 4001 points are measured with both ends included.
    const int samples = 4000;
    for (int n = 0; n < 300; ++n) {
        PhysicsShape box = PhysicsShape::Box({pos(rng) * 0.2f, 0, 0}, {ext(rng), ext(rng), ext(rng)},
                                             Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
        Vector3 p0{pos(rng), pos(rng), pos(rng)}, p1{pos(rng), pos(rng), pos(rng)};
        float exact = std::sqrt(PhysicsGeometry::SegmentBoxDistanceSq(p0, p1, box));
        float sampled = INFINITY;
        for (int k = 0; k <= samples; ++k)
            sampled = std::min(sampled, PhysicsGeometry::PointBoxDistanceSq(Vector3::Lerp(p0, p1, float(k) / samples), box));
        sampled = std::sqrt(sampled);
        // Point distance changes by at most the step length between samples.
        float step = Vector3::Distance(p0, p1) / samples;
        // Sampled points lie on the segment, so none can be nearer than the true minimum; the
        // extra 1e-5 covers rounding.
        EXPECT_LE(exact, sampled + 1e-5f) << "case " << n;
        EXPECT_GE(exact, sampled - step - 1e-5f) << "case " << n;
    }
}

TEST(PhysicsGeometryTest, SegmentDistancesHandleDegenerateAndParallelSegments) {
    using G = PhysicsGeometry;
    // Both segments have zero length, leaving a point-to-point distance: 3² + 4² = 25.
    EXPECT_NEAR(G::SegmentSegmentDistanceSq({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}), 25, 1e-4f);
    EXPECT_NEAR(G::SegmentSegmentDistanceSq({0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}), 1, 1e-5f);
    // Parallel segments have no single closest pair. They share x from 1 to 2, so only the gap of
    // 1 in y counts.
    EXPECT_NEAR(G::SegmentSegmentDistanceSq({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {5, 1, 0}), 1, 1e-5f);
    // On one line but apart: the nearest ends are at 1 and 3, and 2² = 4.
    EXPECT_NEAR(G::SegmentSegmentDistanceSq({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}), 4, 1e-5f);
    EXPECT_NEAR(G::SegmentSegmentDistanceSq({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}), 4, 1e-5f);
    // The point lies past the segment's end at x = 2, so the distance is to that end: 3² + 1² =
    // 10.
    EXPECT_NEAR(G::PointSegmentDistanceSq({5, 1, 0}, {0, 0, 0}, {2, 0, 0}), 10, 1e-4f);
}

}  // namespace
