/*
 * Holds sixteen floats that start out as the identity, with operations to build, combine, invert
 * and apply them as transforms.
 */
#pragma once
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

// Column-major 4x4 matrix (m[column * 4 + row]), the layout OpenGL uploads as is.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The row comes first although columns are stored together: at(0, 3) is m[12], the x
    // translation, while at(3, 0) is m[3]. Swapping the arguments addresses the transpose.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4x4 Scale(const Vector3& s);
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& r);
    // Right-handed clip-space projections (OpenGL conventions, depth -1..1).
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Not commutative: the right-hand matrix is applied to a point first.
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    Vector3 MultiplyPoint(const Vector3& p) const;      // with perspective divide
    Vector3 MultiplyPoint3x4(const Vector3& p) const;   // affine
    Vector3 MultiplyVector(const Vector3& v) const;
    // Falls back to the identity when the determinant is almost 0.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
};
