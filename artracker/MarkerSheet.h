#pragma once
#include <string>
#include <vector>

#include "platform/ar/PrintedMarker.h"

// A printable page (A4 at 150 dpi, PNG) of markers at their true printed
// size, each captioned with its id, size and what it is for; a path ending
// in ".pdf" gets the PDF sheet instead.
class MarkerSheet {
public:
    using Entry = PrintedMarker;

    static bool Write(const std::string& path, const std::vector<Entry>& markers, std::string& error);

    static constexpr int kDotsPerInch = 150;
};
