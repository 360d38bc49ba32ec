/*
 * Answers whether a visible, duplicate-suppressing snap point lies near a position, using an array
 * sorted by hashed grid cell. A query first rebuilds the array if it is stale, then
 * binary-searches the run of entries for each cell its box touches. Real distance decides in the
 * end; the grid only narrows the search.
 */
#include "core/SnapPointIndex.h"

#include <algorithm>
#include <cmath>

#include "core/SnapPoint.h"
#include "platform/scene/Transform.h"
#include "platform/system/Time.h"

namespace StandardConfigurator {

// A plain cast would round toward zero and merge the cells on both sides of 0. With cells of 0.04,
// -0.01 belongs to cell -1 and 0.01 to cell 0.
int64_t SnapPointIndex::Cell(float v) const { return static_cast<int64_t>(std::floor(v / _cellSize)); }

int64_t SnapPointIndex::Key(int64_t x, int64_t y, int64_t z) const {
    // 21 bits per axis is plenty for a room at centimetre cells.
    const int64_t mask = (1 << 21) - 1;
    // Masking wraps negative cells, so -1 becomes 2097151. Cells 2^21 apart share a key, which the
    // distance test in the query sorts out.
    return ((x & mask) << 42) | ((y & mask) << 21) | (z & mask);
}

void SnapPointIndex::RebuildIfStale() {
    if (_valid && _transformChanges == Transform::changeCount() && _frame == Time::frameCount()) return;
    float largest = 0.0f;
    _entries.clear();
    for (SnapPoint* p : SnapPoint::all) {
        if (!p->disableDoubles) continue;
        largest = std::max(largest, p->range);
        // The key stays 0 until the loop has found the largest range, on which the cell size
        // depends.
        _entries.push_back({0, p, p->transform()->position()});
    }
    // Cells of four ranges: most queries then stay within one cell per axis.
    _cellSize = std::max(largest * 4, 1e-4f);
    for (Entry& e : _entries) e.key = Key(Cell(e.position.x), Cell(e.position.y), Cell(e.position.z));
    std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    _valid = true;
    _transformChanges = Transform::changeCount();
    _frame = Time::frameCount();
}

bool SnapPointIndex::AnyVisibleNear(const SnapPoint* self, const Vector3& position, float range) {
    RebuildIfStale();
    const float rangeSq = range * range;
    auto byKey = [](const Entry& e, int64_t key) { return e.key < key; };
    for (int64_t x = Cell(position.x - range); x <= Cell(position.x + range); ++x)
        for (int64_t y = Cell(position.y - range); y <= Cell(position.y + range); ++y)
            for (int64_t z = Cell(position.z - range); z <= Cell(position.z + range); ++z) {
                const int64_t key = Key(x, y, z);
                for (auto it = std::lower_bound(_entries.begin(), _entries.end(), key, byKey);
                     it != _entries.end() && it->key == key; ++it) {
                    if (it->point == self || (it->position - position).sqrMagnitude() >= rangeSq) continue;
                    // Hidden() is asked at query time, not stored at the rebuild.
                    if (!it->point->Hidden()) return true;
                }
            }
    return false;
}

}  // namespace StandardConfigurator
