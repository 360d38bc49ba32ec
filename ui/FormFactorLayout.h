#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "ui/FormFactor.h"

// Where a widget goes on other kinds of screen than the desktop it is
// authored for: per form factor its anchors, local position, size, grid
// cells, table columns, a label's overflow and clip area, in authored (96 dpi) pixels. The interface scaler applies the
// placement of the current form factor in place of the authored values; what a placement leaves empty stays as
// authored.
class FormFactorLayout : public Component {
    SKARVO_TYPE(FormFactorLayout, Component)

public:
    struct Placement {
        std::string form;             // a FormFactor::Name
        std::vector<float> anchors;   // left, right, bottom, top: relative and absolute of each (8 numbers)
        std::vector<float> position;  // local x, y
        std::vector<float> size;      // width, height
        std::vector<float> cell;      // a grid's cell width, height
        std::vector<float> clip;      // a panel's clip area: x, y, width, height
        int32_t columns = 0;          // a table's columns; 0: as authored
        int32_t overflow = -1;        // a label's UILabel::Overflow; -1: as authored
        void Reflect(Reflector& r);
    };
    std::vector<Placement> placements;

    // The placement for that form factor, or null.
    const Placement* For(FormFactor::Kind kind) const;
    void Reflect(Reflector& r) override;
};
