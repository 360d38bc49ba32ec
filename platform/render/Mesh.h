#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/GpuResource.h"

// Triangle mesh in local space. A triangle (a, b, c) faces the side that
// Cross(b - a, c - a) points to (clockwise when seen from the front).
class Mesh {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    const Bounds& bounds() const { return _bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles (shared vertices are averaged).
    void RecalculateNormals();
    // Call after editing the arrays, so backends upload them again.
    void MarkChanged() { ++_version; }
    unsigned version() const { return _version; }

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

    // Axis-aligned box around `local` after the transform `m`.
    static Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

    mutable GpuSlot gpu;

private:
    Bounds _bounds;
    unsigned _version = 0;
};
