#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Reflector.h"

// One sprite of an atlas: its pixel rectangle in the atlas image (x, y from
// the image's top-left corner) and, for sliced drawing, the widths of the
// borders that keep their size.
struct UISpriteData {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;

    bool hasBorder() const { return borderLeft || borderRight || borderTop || borderBottom; }
    void Reflect(Reflector& r) {
        r.Field("name", name);
        r.Field("x", x);
        r.Field("y", y);
        r.Field("width", width);
        r.Field("height", height);
        r.Field("borderLeft", borderLeft);
        r.Field("borderRight", borderRight);
        r.Field("borderTop", borderTop);
        r.Field("borderBottom", borderBottom);
    }
};
