/*
 * Derives bounds and normals from a mesh's public arrays, which callers edit freely, so both must
 * be recalculated after an edit; RecalculateNormals also bumps the version, RecalculateBounds does
 * not.
 */
#include "platform/render/Mesh.h"

#include <cmath>

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        _bounds = Bounds();
        return;
    }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (const Vector3& v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    _bounds.SetMinMax(mn, mx);
}

// The cross product is left unnormalised, so larger triangles weigh more: right-angled legs of 1
// add length 1, legs of 2 add 4. Triangles with an out-of-range index are skipped.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = n.normalized();
    MarkChanged();
}

Bounds Mesh::TransformBounds(const Bounds& local, const Matrix4x4& m) {
    // Centre moves with the matrix; the extents grow by the absolute rotation-scale part.
    Vector3 c = m.MultiplyPoint3x4(local.center);
    // Absolute values stop terms cancelling: extents (1, 1, 1) turned 45 degrees about z become
    // about (1.41, 1.41, 1).
    Vector3 e;
    for (int row = 0; row < 3; ++row) {
        e[row] = std::fabs(m.at(row, 0)) * local.extents.x + std::fabs(m.at(row, 1)) * local.extents.y +
                 std::fabs(m.at(row, 2)) * local.extents.z;
    }
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}
