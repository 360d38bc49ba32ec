#pragma once
#include <string>
#include <vector>

#include "platform/ar/PrintedMarker.h"

// The printable sheet as a PDF: one A4 page per marker, drawn at its true
// size with the squares printed beside it, a note to print at actual size, a
// 10 cm ruler to check the print and which edge faces the wall; a last page
// holds the camera calibration board.
class MarkerSheetPdf {
public:
    static bool Write(const std::string& path, const std::vector<PrintedMarker>& markers, std::string& error);

    static constexpr double kPageWidth = 0.210, kPageHeight = 0.297;  // metres
    static constexpr double kRulerLength = 0.10;
};
