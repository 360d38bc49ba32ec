/*
 * Carries the result of a ray query; the collider is not owned.
 */
#pragma once
#include "platform/math/Vector3.h"

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};
