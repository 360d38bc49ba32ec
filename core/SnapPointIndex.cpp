#include "core/SnapPointIndex.h"

#include <algorithm>
#include <cmath>

#include "core/SnapPoint.h"
#include "platform/scene/Transform.h"
#include "platform/system/Time.h"

namespace StandardConfigurator {

int64_t SnapPointIndex::Cell(float v) const { return static_cast<int64_t>(std::floor(v / _cellSize)); }

int64_t SnapPointIndex::Key(int64_t x, int64_t y, int64_t z) const {
    // 21 bits per axis is plenty for a room at centimetre cells.
    const int64_t mask = (1 << 21) - 1;
    return ((x & mask) << 42) | ((y & mask) << 21) | (z & mask);
}

void SnapPointIndex::RebuildIfStale() {
    if (_valid && _transformChanges == Transform::changeCount() && _frame == Time::frameCount()) return;
    _cells.clear();
    float largest = 0.0f;
    for (SnapPoint* p : SnapPoint::all)
        if (p->disableDoubles) largest = std::max(largest, p->range);
    _cellSize = std::max(largest, 1e-4f);
    for (SnapPoint* p : SnapPoint::all) {
        if (!p->disableDoubles) continue;
        Vector3 pos = p->transform()->position();
        _cells[Key(Cell(pos.x), Cell(pos.y), Cell(pos.z))].push_back({p, pos});
    }
    _valid = true;
    _transformChanges = Transform::changeCount();
    _frame = Time::frameCount();
}

bool SnapPointIndex::AnyVisibleNear(const SnapPoint* self, const Vector3& position, float range) {
    RebuildIfStale();
    const float rangeSq = range * range;
    const int64_t reach = static_cast<int64_t>(std::ceil(range / _cellSize));
    const int64_t cx = Cell(position.x), cy = Cell(position.y), cz = Cell(position.z);
    for (int64_t x = cx - reach; x <= cx + reach; ++x)
        for (int64_t y = cy - reach; y <= cy + reach; ++y)
            for (int64_t z = cz - reach; z <= cz + reach; ++z) {
                auto it = _cells.find(Key(x, y, z));
                if (it == _cells.end()) continue;
                for (const Entry& e : it->second) {
                    if (e.point == self || (e.position - position).sqrMagnitude() >= rangeSq) continue;
                    if (!e.point->Hidden()) return true;
                }
            }
    return false;
}

}  // namespace StandardConfigurator
