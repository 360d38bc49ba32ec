#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace StandardConfigurator {

class SnapPoint;

// Spatial hash over the positions of the duplicate-suppressing snap points,
// so the per-frame duplicate test looks only at near neighbours. Rebuilt
// when the registry, any transform or the frame has changed since the last
// build, so it always answers for the current positions and flags.
class SnapPointIndex {
public:
    // Whether a duplicate-suppressing point other than `self`, not hidden,
    // lies strictly closer than `range` to `position`.
    bool AnyVisibleNear(const SnapPoint* self, const Vector3& position, float range);
    void Invalidate() { _valid = false; }

private:
    struct Entry {
        int64_t key;
        SnapPoint* point;
        Vector3 position;
    };
    void RebuildIfStale();
    int64_t Key(int64_t x, int64_t y, int64_t z) const;
    int64_t Cell(float v) const;

    bool _valid = false;
    unsigned _transformChanges = 0;
    int _frame = -1;
    float _cellSize = 0.04f;
    std::vector<Entry> _entries;  // sorted by cell key
};

}  // namespace StandardConfigurator
