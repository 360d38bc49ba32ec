#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Which shadow casters moved since a map of the others was kept, so that a depth
// pass over every caster (the shadow map, the floor's contact map) redraws only
// what moves over a copy of the kept map while a drag goes on.
class CasterMotion {
public:
    enum class Plan {
        All,            // draw every caster into a cleared map; nothing is kept
        KeepAndMoving,  // draw the casters not moving into the kept map, then as Moving
        Moving,         // copy the kept map and draw the moving casters over it
    };

    // `frame`: what else the map depends on (its projection and size); `keys`: each
    // caster's mesh and where it stands, in the draw list's order.
    Plan Next(uint64_t frame, std::vector<uint64_t> keys);
    bool moving(size_t caster) const { return caster < _moving.size() && _moving[caster]; }
    // The kept map could not be made: every caster is drawn until one is kept again.
    void Forget() {
        _kept = false;
        _moving.assign(_moving.size(), 0);
    }

private:
    uint64_t _frame = 0;
    std::vector<uint64_t> _keys;
    std::vector<char> _moving;
    bool _kept = false;
};
