#include "platform/render/DrawList.h"

#include <algorithm>

void DrawList::Clear() {
    opaque.clear();
    transparent.clear();
    shadowCasters.clear();
    sceneBounds = Bounds();
    hasSceneBounds = false;
}

void DrawList::Sort() {
    // Front to back saves fragment work on opaque surfaces; blending needs back to front.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
}
