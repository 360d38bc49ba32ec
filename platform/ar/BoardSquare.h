#pragma once

class Reflector;

// A square printed beside a marker on the same sheet, placed in that
// marker's frame (metres: centre x to its right, y up its print). Any square
// of a sheet seen gives the sheet marker's pose.
struct BoardSquare {
    int markerId = -1;
    float size = 0;  // edge length, black to black
    float x = 0, y = 0;

    void Reflect(Reflector& r);
};
