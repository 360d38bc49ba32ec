#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/UILayoutGroup.h"

// Lays its direct children out in cells of cellWidth x cellHeight, filling
// rows (Horizontal) or columns (Vertical) of maxPerLine cells (0: one line),
// from the top-left corner at the grid's origin; `pivot` moves the whole
// block so that point of it sits at the origin. Lays out when it starts, on
// Reposition(), and at the end of a frame in which repositionNow was set.
class UIGrid : public UILayoutGroup {
    SKARVO_TYPE(UIGrid, UILayoutGroup)

public:
    enum class Arrangement : int32_t { Horizontal = 0, Vertical = 1 };

    Arrangement arrangement = Arrangement::Horizontal;
    int32_t maxPerLine = 0;
    float cellWidth = 200;
    float cellHeight = 200;

    void Reflect(Reflector& r) override;
    void Reposition() override;
};
