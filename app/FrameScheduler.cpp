#include "app/FrameScheduler.h"

FrameScheduler::Decision FrameScheduler::Next(double now, uint64_t signature, bool forced, bool holding) {
    Decision d;
    _holding = holding;
    bool changed = !_started || signature != _signature;
    _started = true;
    _signature = signature;
    if (changed) {
        // Every change answers at once with the cheap frame; the full one
        // follows when the view has been still for a moment.
        _lastChange = now;
        d.render = true;
        d.moving = _quality.adapts();
        _stillPending = d.moving;
        return d;
    }
    if (_stillPending && !holding && now - _lastChange >= _settle) {
        d.render = true;
        d.moving = false;
        _stillPending = false;
        return d;
    }
    if (forced) {
        d.render = true;
        d.moving = _stillPending;
    }
    return d;
}

double FrameScheduler::WaitSeconds(double now) const {
    if (_stillPending || _holding || now - _lastChange < _settle) return kActiveWait;
    return kIdleWait;
}
