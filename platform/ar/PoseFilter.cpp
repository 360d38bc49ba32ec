#include "platform/ar/PoseFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees between the marker's up (seen from the camera) and the camera's up
// (vision frame: y down): a phone is held upright over a sheet on the floor.
float TiltFromUpright(const MarkerPose& p, const Vector3& up) {
    Vector3 seen = p.rotation * up;
    float cosine = std::clamp(-seen.y / std::max(1e-6f, seen.magnitude()), -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

float Alpha(float cutoffHz, float dt) {
    float tau = 1.0f / (2.0f * float(M_PI) * cutoffHz);
    return 1.0f / (1.0f + tau / dt);
}

Vector2 Centre(const MarkerObservation& o) {
    return (o.corners[0] + o.corners[1] + o.corners[2] + o.corners[3]) * 0.25f;
}

float Width(const MarkerObservation& o) {
    return 0.5f * (Vector2::Distance(o.corners[0], o.corners[1]) + Vector2::Distance(o.corners[3], o.corners[2]));
}

}  // namespace

MarkerPose PoseFilter::Choose(const MarkerObservation& seen) const {
    // A solution that clearly fits worse is no candidate, however upright.
    if (!seen.hasAlternative || seen.alternativeError > 2 * seen.reprojectionError + 0.5f) return seen.pose;
    auto score = [&](const MarkerPose& p) {
        float s = TiltFromUpright(p, up);
        if (_has) s += Quaternion::Angle(p.rotation, _pose.rotation);
        return s;
    };
    return score(seen.alternative) < score(seen.pose) ? seen.alternative : seen.pose;
}

bool PoseFilter::Add(const MarkerObservation& seen, double time) {
    if (_has && (time - _time > kForgetAfter || time <= _time)) Reset();
    MarkerPose chosen = Choose(seen);
    const Vector2 centre = Centre(seen);
    if (!_has) {
        _has = true;
        _pose = chosen;
        _centre = centre;
        _speed = 0;
        _time = time;
        return true;
    }
    // A jump no hand makes in a frame is taken only when it persists.
    float distance = std::max(0.05f, _pose.position.magnitude());
    bool jump = Quaternion::Angle(chosen.rotation, _pose.rotation) > 25 ||
                (chosen.position - _pose.position).magnitude() > 0.3f * distance;
    if (jump && ++_outliers < kOutliersBeforeAccepting) return false;
    if (jump) {
        Reset();
        return Add(seen, time);
    }
    _outliers = 0;

    const float dt = float(time - _time);
    float speed = Vector2::Distance(centre, _centre) / dt;
    _speed += (speed - _speed) * Alpha(2.0f, dt);
    // Corner noise shrinks as the marker grows on the picture, so a near one is barely smoothed.
    float minCutoff = std::clamp(Width(seen) / 40.0f, 1.0f, 25.0f);
    float a = Alpha(minCutoff + _speed / 100.0f, dt);
    _pose.position = _pose.position + (chosen.position - _pose.position) * a;
    _pose.rotation = Quaternion::Slerp(_pose.rotation, chosen.rotation, a);
    _centre = centre;
    _time = time;
    return true;
}
