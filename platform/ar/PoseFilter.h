#pragma once
#include "platform/ar/MarkerObservation.h"

// Makes one marker's raw poses steady: of the two planar solutions it takes
// the one that agrees with the last pose and keeps the furniture standing up,
// drops a lone jump, and smooths with a One-Euro filter whose cut-off rises
// with the marker's speed across the picture (responsive when the camera
// really moves) and with its size there (a near marker barely needs it).
class PoseFilter {
public:
    // The marker frame's up direction; a sheet on the floor: its normal.
    Vector3 up{0, 0, 1};

    // False when the observation was dropped as an outlier; Pose() stays.
    bool Add(const MarkerObservation& seen, double time);
    bool HasPose() const { return _has; }
    const MarkerPose& Pose() const { return _pose; }
    double LastTime() const { return _time; }
    void Reset() { _has = false, _outliers = 0; }

    // The pose closer to the last one and to upright, of those that fit.
    MarkerPose Choose(const MarkerObservation& seen) const;

    // Past this gap the last pose says nothing about the next.
    static constexpr double kForgetAfter = 0.5;  // seconds
    static constexpr int kOutliersBeforeAccepting = 3;

private:
    bool _has = false;
    MarkerPose _pose;
    Vector2 _centre;   // marker centre on the picture, pixels
    float _speed = 0;  // smoothed, pixels per second
    double _time = 0;
    int _outliers = 0;
};
