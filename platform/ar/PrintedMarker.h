#pragma once
#include <string>
#include <vector>

#include "platform/ar/BoardSquare.h"

// One marker on a printable sheet: its id, true printed size and a caption.
struct PrintedMarker {
    int markerId = 0;
    double printedSize = 0.15;  // metres
    std::string purpose;
    // Printed beside it, on a page of its own: the marker then sits at kSheetTop below the paper's top edge.
    std::vector<BoardSquare> boardSquares;

    static constexpr double kSheetTop = 0.1035;  // metres, paper top edge to the marker's centre
};
