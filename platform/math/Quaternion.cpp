/*
 * Builds unit quaternions from angles, directions and vector pairs, and turns them back into Euler
 * angles. AngleAxis is the base that Euler, eulerAngles and the half-turn case of FromToRotation
 * build on. Inputs too short to give a direction or a length are caught by small thresholds, and
 * normalized() falls back to identity instead of dividing by zero.
 */
#include "platform/math/Quaternion.h"

#include <cmath>

#include "platform/math/Mathf.h"

// The axis may have any non-zero length. 90 degrees about up gives (0, 0.707, 0, 0.707), since
// sine and cosine take half the angle.
Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // eulerAngles() undoes exactly this product, so a change of order here must be made there too.
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-12f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // Also reached when up is zero.
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right axis
        r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f);
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // The trace equals 4w² - 1, so s is 4w here. The other branches start from the largest
    // diagonal entry, which keeps s well away from zero. Forward (0, 0, -1) has trace -1, takes
    // the m11 branch with s = 4 and gives (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    Vector3 f = *this * Vector3::forward();
    Vector3 u = *this * Vector3::up();
    float pitch = std::asin(Mathf::Clamp(-f.y, -1.0f, 1.0f));
    float yaw, roll;
    // Near the poles f.x and f.z vanish and yaw cannot be read from them. Euler(90, 30, 10)
    // therefore comes back as about (90, 20, 0), the same rotation.
    if (std::fabs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        // roll from the up vector relative to the un-rolled frame
        Quaternion noRoll = AngleAxis(yaw * Mathf::Rad2Deg, Vector3::up()) * AngleAxis(pitch * Mathf::Rad2Deg, Vector3::right());
        Vector3 localUp = Inverse(noRoll) * u;
        roll = std::atan2(-localUp.x, localUp.y);
    } else {
        // looking straight up or down: fold the roll into the yaw
        Vector3 r = *this * Vector3::right();
        yaw = std::atan2(-r.z, r.x);
        roll = 0;
    }
    // A result of 360 or more becomes 0, so a full turn is not reported as 360.
    auto wrap = [](float deg) { return Mathf::Repeat(deg, 360.0f) >= 360.0f ? 0.0f : Mathf::Repeat(deg, 360.0f); };
    return {wrap(pitch * Mathf::Rad2Deg), wrap(yaw * Mathf::Rad2Deg), wrap(roll * Mathf::Rad2Deg)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. Rounding can push the dot above 1,
    // where acos would return NaN.
    float d = std::fabs(Dot(a, b));
    d = d > 1 ? 1 : d;
    return 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = bIn;
    float cosom = Dot(a, b);
    // Negating b keeps its rotation but takes the shorter arc.
    if (cosom < 0) { b = {-b.x, -b.y, -b.z, -b.w}; cosom = -cosom; }
    float s0, s1;
    // Almost equal rotations make sinom nearly zero, so plain linear weights replace the division.
    if (1.0f - cosom > 1e-6f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1 - t;
        s1 = t;
    }
    return Quaternion{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1}.normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = from.normalized(), t = to.normalized();
    float d = Vector3::Dot(f, t);
    if (d > 0.999999f) return identity();
    // Opposite vectors have no unique axis and a vanishing cross product. The second try covers a
    // from vector along x.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(f, t);
    // Normalising (sin, 1 + cos) halves the angle without trigonometry: right to up gives (0, 0,
    // 1, 1), which is 90 degrees about z.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}
