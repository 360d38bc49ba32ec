#pragma once
#include <string>

// One marker on a printable sheet: its id, true printed size and a caption.
struct PrintedMarker {
    int markerId = 0;
    double printedSize = 0.15;  // metres
    std::string purpose;
};
