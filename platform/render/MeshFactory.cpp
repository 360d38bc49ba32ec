/*
 * Builds boxes, cylinders, planes, quads and ellipsoids by computing positions, normals and
 * texture coordinates and passing them to a MeshWriter, which appends them to a new mesh. Vertices
 * go in first and return their indices, which are then joined into triangles. Builders need not
 * care about winding, since the writer turns each triangle to suit its normals. Vertices are
 * duplicated wherever normals or texture coordinates must differ at one position. Finish comes
 * last, because the bounds depend on the complete vertex list.
 */
#include "platform/render/MeshFactory.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace {

// Appends vertices and triangles, turning each triangle so it faces its normals.
class MeshWriter {
public:
    explicit MeshWriter(Mesh& mesh) : _m(mesh) {}

    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
        _m.vertices.push_back(p);
        _m.normals.push_back(n);
        _m.uv.push_back(uv);
        return static_cast<uint32_t>(_m.vertices.size() - 1);
    }
    // Compares the geometric facing with the sum of the three vertex normals and swaps two corners
    // when they disagree. The vertices must therefore already be written with their final normals.
    // A zero-area triangle gives a dot product of 0 and keeps its order.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = _m.vertices;
        Vector3 facing = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        Vector3 want = _m.normals[a] + _m.normals[b] + _m.normals[c];
        if (Vector3::Dot(facing, want) < 0) std::swap(b, c);
        _m.triangles.insert(_m.triangles.end(), {a, b, c});
    }
    // Corners in ring order.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    Mesh& _m;
};

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh) {
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

Vector3 Axis(int a, float s) {
    Vector3 v;
    v[a] = s;
    return v;
}

// Box texture mapping: per face, u along the longest in-plane box axis.
struct BoxUV {
    Vector3 half;
    Vector3 center;
    bool metric;
    int grainAxis;  // longest box axis

    // On the two end faces, whose normal is the grain axis, u takes the longer of the other two
    // axes. Elsewhere v is the axis left over: the indices 0, 1 and 2 add up to 3, so normal 1 and
    // grain 0 leave 2. Metric coordinates come from the position including the centre, so boxes
    // placed side by side in one space continue the same pattern.
    Vector2 Map(const Vector3& p, int normalAxis) const {
        int u, v;
        if (normalAxis == grainAxis) {
            u = (normalAxis + 1) % 3;
            v = (normalAxis + 2) % 3;
            if (half[v] > half[u]) std::swap(u, v);
        } else {
            u = grainAxis;
            v = 3 - normalAxis - grainAxis;
        }
        if (metric) return {p[u], p[v]};
        // Maps the box's extent to 0..1: with half 0.5 and centre 2, a point at 2.25 gives (0.25 +
        // 0.5) / 1 = 0.75. A flat axis yields 0 instead of dividing by zero.
        auto unit = [&](int a) { return half[a] > 0 ? (p[a] - center[a] + half[a]) / (2 * half[a]) : 0.0f; };
        return {unit(u), unit(v)};
    }
};

int DominantAxis(const Vector3& n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az) return 0;
    return ay >= az ? 1 : 2;
}

}  // namespace

std::shared_ptr<Mesh> MeshFactory::Box(const Vector3& size, const Vector3& center, float bevel, bool metricUVs) {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter w(*mesh);
    Vector3 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    // Stopping at 0.9 of the smallest half size keeps the inset faces from collapsing or crossing.
    // A box 0.1 thick has half size 0.05, so its bevel is at most 0.045. A box with a zero side
    // gets no bevel.
    float b = Mathf::Clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.9f);
    int grain = h.x >= h.y && h.x >= h.z ? 0 : (h.y >= h.z ? 1 : 2);
    BoxUV uv{h, center, metricUVs, grain};
    auto vert = [&](Vector3 local, const Vector3& n) {
        Vector3 p = center + local;
        return w.Vertex(p, n, uv.Map(p, DominantAxis(n)));
    };
    Vector3 in{h.x - b, h.y - b, h.z - b};  // inset half sizes

    // Faces.
    for (int a = 0; a < 3; ++a) {
        int u = (a + 1) % 3, v = (a + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            Vector3 n = Axis(a, s);
            uint32_t idx[4];
            const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vector3 p;
                p[a] = s * h[a];
                p[u] = cu[k] * in[u];
                p[v] = cv[k] * in[v];
                idx[k] = vert(p, n);
            }
            w.Quad(idx[0], idx[1], idx[2], idx[3]);
        }
    }
    // Without a bevel the faces already meet, and the chamfers and corners would have no area.
    if (b <= 0) return Finish(mesh);

    // Edge chamfers between face a (sign sa) and face c (sign sc), running along d.
    for (int a = 0; a < 3; ++a) {
        for (int c = a + 1; c < 3; ++c) {
            int d = 3 - a - c;
            for (float sa : {-1.0f, 1.0f}) {
                for (float sc : {-1.0f, 1.0f}) {
                    Vector3 na = Axis(a, sa), nc = Axis(c, sc);
                    uint32_t idx[4];
                    const float sd[2] = {-1, 1};
                    for (int k = 0; k < 2; ++k) {
                        Vector3 pa, pc;
                        pa[a] = sa * h[a];
                        pa[c] = sc * in[c];
                        pa[d] = sd[k] * in[d];
                        pc[a] = sa * in[a];
                        pc[c] = sc * h[c];
                        pc[d] = sd[k] * in[d];
                        idx[k] = vert(pa, na);
                        // Filling from the far end keeps ring order: k = 0 sets corners 0 and 3, k
                        // = 1 sets 1 and 2. Using 2 + k instead would cross the quad.
                        idx[3 - k] = vert(pc, nc);
                    }
                    w.Quad(idx[0], idx[1], idx[2], idx[3]);
                }
            }
        }
    }
    // Corner triangles.
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                Vector3 s{sx, sy, sz};
                uint32_t idx[3];
                // Each of the three points lies at full size on one axis and inset on the other
                // two, with that axis as its normal, so it coincides with a corner of that face.
                for (int a = 0; a < 3; ++a) {
                    Vector3 p{s.x * in.x, s.y * in.y, s.z * in.z};
                    p[a] = s[a] * h[a];
                    idx[a] = vert(p, Axis(a, s[a]));
                }
                w.Triangle(idx[0], idx[1], idx[2]);
            }
        }
    }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshFactory::Cylinder(const Vector3& size, const Vector3& center, int segments,
                                            bool metricUVs) {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter w(*mesh);
    int n = std::clamp(segments, 3, 256);
    float rx = std::fabs(size.x) * 0.5f, rz = std::fabs(size.z) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    // Exact for a circle, where it equals 2 * PI * r; for an ellipse it is an approximation that
    // uses the mean radius.
    float circumference = Mathf::PI * (rx + rz);
    // Side: one seam column duplicated so u can wrap.
    std::vector<uint32_t> bottom, top;
    // Runs to n inclusive: the last column repeats the first position but has u at its full value,
    // otherwise the last quad would run the texture backwards to 0.
    for (int i = 0; i <= n; ++i) {
        float t = static_cast<float>(i) / n;
        float ang = t * 2 * Mathf::PI;
        float cx = std::sin(ang), cz = std::cos(ang);
        // The radii are swapped on purpose: an ellipse's normal follows (sin / rx, cos / rz), and
        // multiplying by rx * rz avoids the division. With rx 2 and rz 1 at 45 degrees it points
        // along (1, 0, 2), towards the flatter side.
        Vector3 normal = Vector3(cx * rz, 0, cz * rx).normalized();
        float u = metricUVs ? t * circumference : t;
        // Metric coordinates here and on the caps are measured from the cylinder's own centre, not
        // from the mesh origin as in Box.
        float v0 = metricUVs ? -hy : 0, v1 = metricUVs ? hy : 1;
        bottom.push_back(w.Vertex(center + Vector3(cx * rx, -hy, cz * rz), normal, {u, v0}));
        top.push_back(w.Vertex(center + Vector3(cx * rx, hy, cz * rz), normal, {u, v1}));
    }
    for (int i = 0; i < n; ++i) w.Quad(bottom[i], bottom[i + 1], top[i + 1], top[i]);
    // Caps.
    for (float s : {-1.0f, 1.0f}) {
        Vector3 normal{0, s, 0};
        auto capUV = [&](float x, float z) {
            return metricUVs ? Vector2{x, z} : Vector2{x / (2 * rx) + 0.5f, z / (2 * rz) + 0.5f};
        };
        // The caps need their own rim vertices, because the side's point outwards rather than up
        // or down. Each cap is a fan around this middle vertex.
        uint32_t mid = w.Vertex(center + Vector3(0, s * hy, 0), normal, capUV(0, 0));
        std::vector<uint32_t> ring;
        for (int i = 0; i <= n; ++i) {
            float ang = static_cast<float>(i) / n * 2 * Mathf::PI;
            float x = std::sin(ang) * rx, z = std::cos(ang) * rz;
            ring.push_back(w.Vertex(center + Vector3(x, s * hy, z), normal, capUV(x, z)));
        }
        for (int i = 0; i < n; ++i) w.Triangle(mid, ring[i], ring[i + 1]);
    }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshFactory::Plane(const Vector3& size, const Vector3& center, int segments, bool metricUVs) {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter w(*mesh);
    int n = std::clamp(segments, 1, 256);
    float sx = size.x, sz = size.z;
    std::vector<uint32_t> idx;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float tx = static_cast<float>(i) / n, tz = static_cast<float>(j) / n;
            Vector3 p = center + Vector3((tx - 0.5f) * sx, 0, (tz - 0.5f) * sz);
            Vector2 uv = metricUVs ? Vector2{p.x, p.z} : Vector2{tx, tz};
            idx.push_back(w.Vertex(p, Vector3::up(), uv));
        }
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Rows hold n + 1 vertices, so a + n + 1 is the neighbour in the next row. With n = 2
            // the first cell is 0, 1, 4, 3.
            uint32_t a = idx[j * (n + 1) + i];
            w.Quad(a, a + 1, a + n + 2, a + n + 1);
        }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshFactory::Quad(const Vector3& size, const Vector3& center, bool metricUVs) {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter w(*mesh);
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    // Corner signs in ring order, as Quad of the writer expects; (sign + 1) / 2 turns them into
    // texture coordinates 0 and 1.
    const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
    uint32_t idx[4];
    for (int k = 0; k < 4; ++k) {
        Vector3 p = center + Vector3(cx[k] * hx, cy[k] * hy, 0);
        Vector2 uv = metricUVs ? Vector2{p.x, p.y} : Vector2{(cx[k] + 1) * 0.5f, (cy[k] + 1) * 0.5f};
        idx[k] = w.Vertex(p, Vector3::back(), uv);
    }
    w.Quad(idx[0], idx[1], idx[2], idx[3]);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshFactory::Sphere(const Vector3& size, const Vector3& center, int segments) {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter w(*mesh);
    int n = std::clamp(segments, 4, 256);
    // Latitude spans half a turn and longitude a full one, so half as many rings keep the cells
    // about square: 24 segments give 12 rings.
    int rings = std::max(2, n / 2);
    Vector3 r = size * 0.5f;
    std::vector<uint32_t> idx;
    for (int j = 0; j <= rings; ++j) {
        float v = static_cast<float>(j) / rings;
        float theta = v * Mathf::PI;
        for (int i = 0; i <= n; ++i) {
            float u = static_cast<float>(i) / n;
            float phi = u * 2 * Mathf::PI;
            Vector3 unit{std::sin(theta) * std::sin(phi), -std::cos(theta), std::sin(theta) * std::cos(phi)};
            Vector3 p = center + Vector3(unit.x * r.x, unit.y * r.y, unit.z * r.z);
            // An ellipsoid's normal is the unit direction divided by the radii, not the direction
            // itself. An axis with zero radius contributes 0 rather than dividing by zero; if
            // nothing remains, the next line falls back to the unit direction.
            Vector3 normal =
                Vector3(r.x > 0 ? unit.x / r.x : 0, r.y > 0 ? unit.y / r.y : 0, r.z > 0 ? unit.z / r.z : 0).normalized();
            if (normal.sqrMagnitude() == 0) normal = unit;
            idx.push_back(w.Vertex(p, normal, {u, v}));
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < n; ++i) {
            uint32_t a = idx[j * (n + 1) + i];
            uint32_t b = a + 1, c = a + n + 2, d = a + n + 1;
            // Row 0 is the bottom pole, where a and b share a position, and in the last row c and
            // d meet at the top. The triangle that would have no area is left out at each end.
            if (j > 0) w.Triangle(a, b, c);
            if (j < rings - 1) w.Triangle(a, c, d);
        }
    return Finish(mesh);
}
