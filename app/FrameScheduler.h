#pragma once
#include <cstdint>

#include "platform/render/RenderQuality.h"

// Decides once per turn of the window loop whether a frame is drawn and of
// which kind. A frame is drawn only when what it would show changed (its
// signature) or the window system asks; while things change, frames are of
// the quality's moving kind, and once nothing changed for `settleSeconds`
// (and no button is held) one still frame follows. Between turns the loop
// sleeps: briefly while things move, long when idle, so an idle window costs
// next to nothing.
class FrameScheduler {
public:
    struct Decision {
        bool render = false;
        bool moving = false;  // draw quality.moving, else quality.still
    };

    static constexpr double kIdleWait = 0.25;
    static constexpr double kActiveWait = 1.0 / 60;

    explicit FrameScheduler(RenderQuality quality, double settleSeconds = 0.5)
        : _quality(quality), _settle(settleSeconds) {}

    // `forced`: the window was exposed or resized; `holding`: a pointer button is down.
    Decision Next(double now, uint64_t signature, bool forced, bool holding);
    // The still frame last decided on never reached the screen: it is due again.
    void StillLost() { _stillPending = true; }
    // How long the loop may wait for events before its next turn.
    double WaitSeconds(double now) const;

    const RenderQuality& quality() const { return _quality; }

private:
    RenderQuality _quality;
    double _settle;
    bool _started = false;
    uint64_t _signature = 0;
    double _lastChange = -1e9;
    bool _stillPending = false;
    bool _holding = false;
};
