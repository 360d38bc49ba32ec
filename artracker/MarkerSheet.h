#pragma once
#include <string>
#include <vector>

// A printable page (A4 at 150 dpi, PNG) of markers at their true printed
// size, each captioned with its id, size and what it is for.
class MarkerSheet {
public:
    struct Entry {
        int markerId = 0;
        double printedSize = 0.15;  // metres
        std::string purpose;
    };

    static bool Write(const std::string& path, const std::vector<Entry>& markers, std::string& error);

    static constexpr int kDotsPerInch = 150;
};
