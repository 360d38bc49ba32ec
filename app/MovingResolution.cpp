#include "app/MovingResolution.h"

#include <algorithm>
#include <cmath>

namespace {
float Quantised(float scale) {
    const float q = std::round(scale / MovingResolution::kStep) * MovingResolution::kStep;
    return std::clamp(q, MovingResolution::kMin, 1.0f);
}
}  // namespace

MovingResolution::MovingResolution(float start) : _scale(Quantised(start)) {
}

void MovingResolution::Moving(double seconds) {
    if (!_measuring) {
        _measuring = true;
        return;
    }
    _average = _frames == 0 ? seconds : 0.7 * _average + 0.3 * seconds;
    if (++_frames < kWindow) return;
    _frames = 0;
    // A frame's cost follows its pixels, the square of the scale.
    float next = _scale;
    if (_average > kBudgetSeconds * 1.15)
        next = _scale * static_cast<float>(std::max(0.6, std::sqrt(kBudgetSeconds / _average)));
    else if (_average < kBudgetSeconds * 0.75)
        next = _scale + kStep;
    _scale = Quantised(next);
}

void MovingResolution::Paused() {
    _measuring = false;
    _frames = 0;
}
