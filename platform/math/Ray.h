/*
 * Holds an origin and a direction normalised on construction, so GetPoint measures true distance.
 */
#pragma once
#include "platform/math/Vector3.h"

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
