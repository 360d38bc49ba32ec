#pragma once
#include <string>
#include <vector>

#include "platform/ar/ArFrame.h"
#include "platform/ar/PrintedMarker.h"

// Whether a printed sheet came out at its true size, from a scan or photo
// of it taken square on at a known resolution: the markers found are
// measured against the sizes they were printed for.
class PrintCheck {
public:
    struct Result {
        bool found = false;   // any marker of the sheet in the picture
        double scale = 0;     // printed size over true size, the mean over the markers found
        std::string problem;  // empty when the print is right
    };
    static Result Measure(const ArFrame& picture, double dotsPerInch, const std::vector<PrintedMarker>& sheet);

    static constexpr double kTolerance = 0.03;  // of the size
};
