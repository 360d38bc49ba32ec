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
    _average = _frames == 0 ? seconds : 0.7 * _average + 0.3 * seconds;
    if (++_frames < kWindow) return;
    _frames = 0;
    // A frame's cost follows its pixels, the square of the scale.
    const float before = _scale;
    const bool slow = _average > kBudgetSeconds * 1.15;
    if (slow && _beforeDrop > 0 && _average > _beforeDrop * 0.9) {
        _floor = Quantised(_scale + kStep);
        _scale = _floor;
    } else if (slow) {
        _scale = Quantised(_scale * static_cast<float>(std::max(0.6, std::sqrt(kBudgetSeconds / _average))));
    } else if (_average < kBudgetSeconds * 0.8) {
        _scale = Quantised(_scale + kStep);
    }
    _scale = std::max(_floor, _scale);
    // Only a drop that happened can be judged by the next window.
    _beforeDrop = _scale < before ? _average : 0;
}
