#include "platform/render/CasterMotion.h"

#include <utility>

CasterMotion::Plan CasterMotion::Next(uint64_t frame, std::vector<uint64_t> keys) {
    const bool same = frame == _frame && keys.size() == _keys.size();
    std::vector<char> movedNow(keys.size(), 0);
    size_t movers = 0;
    bool keptOneMoved = false;
    for (size_t i = 0; same && i < keys.size(); ++i) {
        movedNow[i] = keys[i] != _keys[i];
        movers += movedNow[i];
        keptOneMoved |= movedNow[i] && !_moving[i];
    }
    _frame = frame;
    _keys = std::move(keys);
    // A new projection, or much of the room moving at once: one map of everything is cheaper.
    if (!same || movers * 4 > _keys.size() || (!_kept && movers == 0)) {
        _kept = false;
        _moving.assign(_keys.size(), 0);
        return Plan::All;
    }
    if (_kept && !keptOneMoved) return Plan::Moving;
    // Casters that stopped moving go back into the kept map.
    _moving = std::move(movedNow);
    _kept = true;
    return Plan::KeepAndMoving;
}
