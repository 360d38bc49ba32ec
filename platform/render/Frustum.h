#pragma once
#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector4.h"

// The six planes of a view volume, taken from a clip-space matrix
// (projection * view, OpenGL depth -1..1), for culling boxes.
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Matrix4x4& viewProjection);

    // False only when the box lies wholly outside one plane (conservative).
    bool Intersects(const Bounds& box) const;

private:
    Vector4 _planes[6];  // inside where x*p.x + y*p.y + z*p.z + p.w >= 0
    bool _valid = false;
};
